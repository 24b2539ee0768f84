// One engine frame (tick + render walk into a null canvas) over a tree of 2,000 nodes with 500
// running actions, and the number of heap allocations such a frame makes (the goal is none).
//
//     build/test/bench/engine/engine_frame_bench --benchmark_repetitions=5

#include "engine/actions/Actions.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

// Something to draw: the walk must reach a virtual draw of every node, as sprites do.
class Tile final : public Node {
public:
    void draw(Canvas& canvas, const AffineTransform& world) override
    {
        canvas.fill_rect(Rect(0, 0, 10, 10), world, Color4B(displayed_color(), displayed_opacity()));
    }
};

constexpr int group_count = 40;
constexpr int tiles_per_group = 49; // 40 groups + 40 × 49 tiles = 2,000 nodes
constexpr int action_count = 500;

void build_tree(Scene& scene)
{
    int actions = 0;
    for (int g = 0; g < group_count; ++g) {
        Node* group = Node::create();
        group->set_position(static_cast<float>(g % 8) * 150.0f, static_cast<float>(g / 8) * 140.0f);
        group->set_cascade_opacity_enabled(true);
        scene.add_child(group, g % 3);
        for (int t = 0; t < tiles_per_group; ++t) {
            Tile* tile = create_node<Tile>();
            tile->set_content_size(10, 10);
            tile->set_anchor_point({ 0.5f, 0.5f });
            tile->set_position(static_cast<float>(t % 7) * 12.0f, static_cast<float>(t / 7) * 12.0f);
            group->add_child(tile, t % 5 - 2);
            if (actions < action_count && (t % 4) == 0) {
                // A mix of the families: moves (stackable), rotations, fades, composites.
                ActionInterval* body = nullptr;
                switch (actions % 4) {
                case 0:
                    body = Sequence::create(MoveBy::create(0.5f, { 5, 0 }), MoveBy::create(0.5f, { -5, 0 }));
                    break;
                case 1:
                    body = RotateBy::create(1.0f, 90.0f);
                    break;
                case 2:
                    body = Sequence::create(FadeTo::create(0.3f, 80), FadeTo::create(0.3f, 255));
                    break;
                default:
                    body = Spawn::create(ScaleTo::create(0.4f, 1.2f), MoveBy::create(0.4f, { 0, 1 }));
                    break;
                }
                tile->run_action(RepeatForever::create(body));
                ++actions;
            }
        }
        if (actions < action_count && g % 2 == 0) {
            group->run_action(RepeatForever::create(Sequence::create(DelayTime::create(0.2f), CallFunc::create([] {}))));
            ++actions;
        }
    }
    // Top up to exactly 500 with delays on the groups.
    for (Node* group : scene.get_children()) {
        if (actions >= action_count)
            break;
        group->run_action(RepeatForever::create(DelayTime::create(0.25f)));
        ++actions;
    }
}

void BM_EngineFrame(benchmark::State& state)
{
    engine::testing::FrameDriver driver(engine::testing::FrameDriver::Options { { 1280, 720 }, {}, 1.0f / 60.0f,
                                                                               LogCapture::Echo::On });
    build_tree(driver.scene());
    engine::testing::NullCanvas canvas;
    // Warm up: pools drain, sort caches fill, every action takes its first step.
    for (int i = 0; i < 10; ++i)
        Director::main().frame(1.0f / 60.0f, &canvas);

    std::size_t nodes = 1;
    for (Node* group : driver.scene().get_children())
        nodes += 1 + group->children_count();

    long long allocations_before = allocation_count();
    std::size_t frames = 0;
    for (auto _ : state) {
        Director::main().frame(1.0f / 60.0f, &canvas);
        ++frames;
    }
    long long allocations = allocation_count() - allocations_before;

    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["actions"] = static_cast<double>(ActionManager::main().number_of_running_actions());
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["draws_per_frame"] = frames ? static_cast<double>(canvas.rects_filled()) / static_cast<double>(frames + 10) : 0.0;
}

} // namespace

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
