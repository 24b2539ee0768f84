#include "server/game/PrivateRooms.h"

#include "engine/core/Log.h"

#include <cstdio>

namespace kqsrv::game {

namespace {

constexpr std::uint32_t kNumbersPerServer = 10000;

std::string number_text(std::uint32_t number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06u", number);
    return text;
}

} // namespace

PrivateRooms::PrivateRooms(const GameSettings& settings, Room& room, std::function<std::uint32_t()> random)
    : m_settings(settings)
    , m_room(room)
    , m_random(std::move(random))
{
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> PrivateRooms::number_range() const
{
    std::uint32_t first = (static_cast<std::uint32_t>(m_settings.server_id) + 10) * kNumbersPerServer;
    if (first + kNumbersPerServer - 1 > 999999)
        return std::nullopt;
    return std::pair { first, first + kNumbersPerServer - 1 };
}

std::optional<std::uint32_t> PrivateRooms::room_of(std::uint32_t user_id) const
{
    auto it = m_member.find(user_id);
    return it == m_member.end() ? std::nullopt : std::optional(it->second);
}

void PrivateRooms::refuse(std::uint32_t user_id, const std::string& utf8)
{
    engine::log_format(engine::LogLevel::Info, "GAME: user %u: private room refused: %s", user_id, utf8.c_str());
    m_room.send_to(user_id, cmd::kMainSystem, cmd::kSystemMessage, system_message(message_type::kCloseRoom, utf8));
}

void PrivateRooms::prompt(std::uint32_t user_id)
{
    m_room.send_to(user_id, cmd::kMainPrivate, cmd::kPrivateInfo, Bytes(kPrivateInfoSize, 0));
}

void PrivateRooms::create(std::uint32_t user_id, const CreatePrivate& request, std::int64_t room_cards)
{
    if (auto current = room_of(user_id))
        return refuse(user_id, "你已经在房间 " + number_text(*current) + " 里了");
    const GameSettings::HandChoice& choice = m_settings.hand_choices[request.hand_choice];
    if (room_cards < choice.room_cards)
        return refuse(user_id, "房卡不足，开这个房间要 " + std::to_string(choice.room_cards) + " 张房卡");
    auto range = number_range();
    if (!range)
        return refuse(user_id, "这台服务器不能开房间");
    auto table = m_room.empty_table();
    if (!table || m_rooms.size() >= kNumbersPerServer)
        return refuse(user_id, "房间都满了，请稍后再试");
    // A free number near a random one: the numbers in use are few, so this ends at once.
    std::uint32_t number = range->first + m_random() % kNumbersPerServer;
    while (m_rooms.contains(number))
        number = number == range->second ? range->first : number + 1;

    PrivateRoom& room = m_rooms[number];
    room.number = number;
    room.table = *table;
    room.owner = user_id;
    room.rules = request.rules | kRuleAlwaysSet;
    room.hand_choice = request.hand_choice;
    room.scores.assign(m_settings.chair_count, 0);
    m_room.hold_table(room.table, true);
    m_member[user_id] = number;
    engine::log_format(engine::LogLevel::Info, "GAME: user %u created room %s (table %u, %u hands, rules 0x%X)",
        user_id, number_text(number).c_str(), room.table, choice.hands, room.rules);
    m_room.seat_at(user_id, room.table);
}

void PrivateRooms::join(std::uint32_t user_id, std::int32_t number)
{
    if (number < 0 || static_cast<std::uint32_t>(number) / kNumbersPerServer != m_settings.server_id + 10u)
        return refuse(
            user_id, "房间号 " + number_text(static_cast<std::uint32_t>(std::max(number, 0))) + " 不在这台服务器上");
    auto found = m_rooms.find(static_cast<std::uint32_t>(number));
    if (found == m_rooms.end())
        return refuse(user_id, "房间 " + number_text(static_cast<std::uint32_t>(number)) + " 不存在");
    PrivateRoom& room = found->second;
    if (auto current = room_of(user_id); current && *current != room.number)
        return refuse(user_id, "你已经在房间 " + number_text(*current) + " 里了");
    if (!room_of(user_id) && m_room.users_at(room.table).size() >= m_settings.chair_count)
        return refuse(user_id, "房间 " + number_text(room.number) + " 已经满了");
    if (!m_room.seat_at(user_id, room.table))
        return refuse(user_id, "现在进不了这个房间");
    m_member[user_id] = room.number;
}

PrivateRoomView PrivateRooms::view_of(const PrivateRoom& room) const
{
    PrivateRoomView view;
    view.game_type = 0;
    view.rules = room.rules;
    view.started = room.started;
    view.hands_played = room.hands_played;
    view.room_number = room.number;
    view.owner_user_id = room.owner;
    view.total_hands = m_settings.hand_choices[room.hand_choice].hands;
    view.scores = room.scores;
    return view;
}

void PrivateRooms::send_room_info(std::uint32_t user_id)
{
    auto number = room_of(user_id);
    if (!number)
        return;
    m_room.send_to(user_id, cmd::kMainPrivate, cmd::kPrivateRoomInfo, private_room_info(view_of(m_rooms.at(*number))));
}

void PrivateRooms::again(std::uint32_t user_id)
{
    auto number = room_of(user_id);
    if (!number)
        return;
    PrivateRoom& room = m_rooms.at(*number);
    if (room.started) {
        engine::log_format(engine::LogLevel::Debug, "GAME: user %u: play again in room %s: no hand has been played",
            user_id, number_text(room.number).c_str());
        return;
    }
    if (user_id == room.owner)
        return dismiss(room);
    m_member.erase(user_id);
    m_room.unseat(user_id);
}

void PrivateRooms::dismiss(PrivateRoom& room)
{
    engine::log_format(engine::LogLevel::Info, "GAME: room %s dismissed before its first hand (no room cards paid)",
        number_text(room.number).c_str());
    std::vector<std::int64_t> results(m_settings.chair_count, 0);
    std::vector<std::uint8_t> statistics(static_cast<std::size_t>(m_settings.chair_count) * 8, 0);
    m_room.send_to_table(room.table, cmd::kMainPrivate, cmd::kPrivateEnd, private_end(results, statistics));
    for (std::uint32_t id : m_room.users_at(room.table)) {
        m_member.erase(id);
        m_room.unseat(id);
    }
    m_room.hold_table(room.table, false);
    m_rooms.erase(room.number);
}

std::optional<PrivateRooms::TableRoom> PrivateRooms::at_table(std::uint16_t table) const
{
    for (const auto& [number, room] : m_rooms) {
        if (room.table == table)
            return TableRoom { number, room.rules };
    }
    return std::nullopt;
}

} // namespace kqsrv::game
