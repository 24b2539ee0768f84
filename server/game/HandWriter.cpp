#include "server/game/HandWriter.h"

#include "engine/core/Log.h"

namespace kqsrv::game {

HandWriter::HandWriter(std::shared_ptr<LogonStore> store)
    : m_store(std::move(store))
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

void HandWriter::write(std::uint16_t table, FinishedRoom hand)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace_back(table, std::move(hand));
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
        auto [table, hand] = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        auto stored = m_store->store_finished_room(hand);
        if (stored.is_error())
            engine::log_format(engine::LogLevel::Error, "GAME: table %u: the hand was not stored: %s", table,
                stored.error().message.c_str());
        else
            engine::log_format(
                engine::LogLevel::Info, "GAME: table %u: hand stored as record %d", table, stored.value());
        lock.lock();
    }
}

} // namespace kqsrv::game
