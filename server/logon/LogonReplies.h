#pragma once
// Builds the payloads the logon server sends, from stored data. Texts become GBK here and are
// cut between characters to fit their fields; variable replies never exceed one packet.

#include "server/logon/LogonConfig.h"
#include "server/logon/LogonStore.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kqsrv::replies {

using Bytes = std::vector<std::uint8_t>;

// (1,100), the whole record (the nickname field zero-filled after its text).
Bytes logon_success(const Account& account);
// (1,101), (3,900) and (3,901): the code and a UTF-8 text sent as GBK (at most 127 bytes).
Bytes code_text(std::uint32_t code, std::string_view utf8);
// (3,501): code 0 and the notice's GBK text with its zero.
Bytes notice(std::string_view gbk);

// (2,101) and (2,104): the lists as arrays of whole records, split into as many messages as
// needed to stay within one packet each.
std::vector<Bytes> kind_lists(const ServerList& list);
std::vector<Bytes> server_lists(const ServerList& list);

// (3,301): what anyone may see of a player (stars, head address, IP, location), and the channel
// only when the player asks about itself.
enum class Audience { Anyone, Owner };
Bytes user_individual(const Account& account, Audience audience);
// (3,304): the owner's account data; `ip` is the address the request came from.
Bytes account_info(const Account& account, std::string_view ip);

// (3,550): the rooms newest first, without their hands; the oldest rooms that do not fit one
// packet are left out. `omitted` (when given) counts them.
Bytes room_list(const std::vector<StoredRoom>& rooms, std::size_t max_bytes, std::size_t* omitted = nullptr);
// (3,551): the room with the newest hands that fit one packet (in play order); null when even
// the room without hands does not fit. `omitted` counts the hands left out.
std::optional<Bytes> room_detail(const StoredRoom& room, std::size_t max_bytes, std::size_t* omitted = nullptr);

// The wire record of a stored room (nicknames in GBK); hands included when `with_hands`.
tagPrivateRandTotalRecord wire_room(const StoredRoom& room, bool with_hands);

} // namespace kqsrv::replies
