#include "host/HostOptions.h"

#include <charconv>
#include <string_view>

namespace host {

const char* HostOptions::usage()
{
    return "usage: kqmj-host [--headless] [--frames N] [--fast] [--capture FILE.png] [--resources DIR]... [--config DIR] [--gallery] [--help]\n"
           "  --headless       run off-screen even when there is a display\n"
           "  --frames N       stop after N frames (headless default: 600, window: until closed)\n"
           "  --fast           headless: do not wait for the 60 Hz clock\n"
           "  --capture FILE   write the last frame as a PNG when stopping\n"
           "  --resources DIR  search DIR for resources before the default folders\n"
           "  --config DIR     deployment settings (WeChat, servers); default: config\n"
           "  --gallery        show the engine gallery instead of the module\n";
}

engine::Result<HostOptions> HostOptions::parse(int argc, char** argv)
{
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> engine::Result<std::string_view> {
            if (i + 1 >= argc)
                return engine::Error::with_message(std::string(arg) + " needs a value");
            return std::string_view(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--gallery") {
            options.first_scene = FirstScene::Gallery;
        } else if (arg == "--headless") {
            options.display = Display::Headless;
        } else if (arg == "--fast") {
            options.pace = Pace::AsFastAsPossible;
        } else if (arg == "--frames") {
            std::string_view text = TRY(value());
            int frames = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frames);
            if (error != std::errc {} || end != text.data() + text.size() || frames <= 0)
                return engine::Error::with_message("--frames needs a positive number, not '" + std::string(text) + "'");
            options.frames = frames;
        } else if (arg == "--capture") {
            options.capture_path = TRY(value());
        } else if (arg == "--resources") {
            options.resource_paths.emplace_back(TRY(value()));
        } else if (arg == "--config") {
            options.config_dir = TRY(value());
        } else {
            return engine::Error::with_message("unknown option '" + std::string(arg) + "'");
        }
    }
    return options;
}

} // namespace host
