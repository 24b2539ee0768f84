/*
 * Holds the newest action log of each table in memory and hands the whole batch to the store in
 * one call. commit() empties the map under the mutex and calls the store after releasing it.
 * Ending or dropping a hand removes its staged log before the store is touched, so a later commit
 * cannot bring that hand back as a running one. Store errors are logged and not returned to the
 * caller.
 */
#include "server/game/HandWriter.h"

#include "engine/core/Log.h"

namespace kqsrv::game {

HandWriter::HandWriter(std::shared_ptr<LogonStore> store, std::uint16_t server_id)
    : m_store(std::move(store))
    , m_server_id(server_id)
{
}

HandWriter::~HandWriter()
{
    commit();
}

void HandWriter::keep(std::uint16_t table, std::vector<std::uint8_t> log)
{
    std::lock_guard lock(m_mutex);
    m_staged[table] = std::move(log);
}

void HandWriter::commit()
{
    std::vector<RunningHand> hands;
    {
        // The logs are moved out under the lock and written after it is released, so a keep() on
        // another thread does not wait for the store.
        std::lock_guard lock(m_mutex);
        if (m_staged.empty())
            return;
        hands.reserve(m_staged.size());
        for (auto& [table, log] : m_staged)
            hands.push_back({ m_server_id, table, std::move(log) });
        m_staged.clear();
    }
    if (auto kept = m_store->keep_running_hands(hands); kept.is_error())
        engine::log_format(engine::LogLevel::Error, "GAME: %zu running hands were not kept: %s", hands.size(),
            kept.error().message.c_str());
}

void HandWriter::forget(std::uint16_t table)
{
    std::lock_guard lock(m_mutex);
    m_staged.erase(table);
}

void HandWriter::drop(std::uint16_t table)
{
    forget(table);
    if (auto dropped = m_store->drop_running_hand(m_server_id, table); dropped.is_error())
        engine::log_format(engine::LogLevel::Error, "GAME: table %u: the running hand was not removed: %s", table,
            dropped.error().message.c_str());
}

void HandWriter::write(std::uint16_t table, const FinishedRoom& hand, std::optional<KeptPrivateRoom> room_state)
{
    forget(table);
    // The running hand passed here has an empty log: server and table are enough to name the one
    // being replaced.
    auto stored = m_store->store_room_hand(hand, RunningHand { m_server_id, table, {} }, std::move(room_state));
    if (stored.is_error())
        engine::log_format(engine::LogLevel::Error, "GAME: table %u: the hand was not stored: %s", table,
            stored.error().message.c_str());
    else
        engine::log_format(engine::LogLevel::Info, "GAME: table %u: hand stored as record %d", table, stored.value());
}

} // namespace kqsrv::game
