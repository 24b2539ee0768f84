#include "server/game/HandWriter.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace kqsrv::game {

HandWriter::HandWriter(std::shared_ptr<LogonStore> store, std::uint16_t server_id)
    : m_store(std::move(store))
    , m_server_id(server_id)
    , m_thread([this] { run(); })
{
}

HandWriter::~HandWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

void HandWriter::keep(std::uint16_t table, std::vector<std::uint8_t> log)
{
    Job job;
    job.table = table;
    job.kind = Job::Kind::Keep;
    job.log = std::move(log);
    push(std::move(job));
}

void HandWriter::write(std::uint16_t table, FinishedRoom hand)
{
    Job job;
    job.table = table;
    job.kind = Job::Kind::Finish;
    job.hand = std::move(hand);
    push(std::move(job));
}

void HandWriter::drop(std::uint16_t table)
{
    Job job;
    job.table = table;
    job.kind = Job::Kind::Drop;
    push(std::move(job));
}

void HandWriter::push(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        auto last = std::find_if(
            m_queue.rbegin(), m_queue.rend(), [&job](const Job& queued) { return queued.table == job.table; });
        // Only the newest job of the table may be replaced, so the order of the table's hands stays.
        if (job.kind == Job::Kind::Keep && last != m_queue.rend() && last->kind == Job::Kind::Keep)
            last->log = std::move(job.log);
        else
            m_queue.push_back(std::move(job));
    }
    m_changed.notify_one();
}

void HandWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping, and everything is written
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        store(job);
        lock.lock();
    }
}

void HandWriter::store(const Job& job)
{
    switch (job.kind) {
    case Job::Kind::Keep:
        if (auto kept = m_store->keep_running_hand({ m_server_id, job.table, job.log }); kept.is_error())
            engine::log_format(engine::LogLevel::Error, "GAME: table %u: the running hand was not kept: %s", job.table,
                kept.error().message.c_str());
        return;
    case Job::Kind::Drop:
        if (auto dropped = m_store->drop_running_hand(m_server_id, job.table); dropped.is_error())
            engine::log_format(engine::LogLevel::Error, "GAME: table %u: the running hand was not removed: %s",
                job.table, dropped.error().message.c_str());
        return;
    case Job::Kind::Finish:
        break;
    }
    auto stored = m_store->store_room_hand(job.hand, RunningHand { m_server_id, job.table, {} });
    if (stored.is_error())
        engine::log_format(engine::LogLevel::Error, "GAME: table %u: the hand was not stored: %s", job.table,
            stored.error().message.c_str());
    else
        engine::log_format(
            engine::LogLevel::Info, "GAME: table %u: hand stored as record %d", job.table, stored.value());
}

} // namespace kqsrv::game
