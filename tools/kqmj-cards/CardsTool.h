#pragma once
// The card tool's request handling: one JSON request in, one JSON result line out.
//
//   {"op":"analyse","hand":[..],"weaves":[[kind,center,public,provider],..],"magic":M}
//       -> {"ok":bool,"items":[{"eye","magicEye","kinds","centers","cards","standIns"}..]}
//   {"op":"tingHZ","hand":[..],"weaves":[..]}             -> {"cards":[..]}
//   {"op":"tingCS"|"gangTingCS","hand","weaves","magic"}   -> {"ting":bool}
//   {"op":"eat","hand":[..],"card":b,"magic":M}             -> {"mask":n}
//   {"op":"gang","hand":[..],"weaves":[..],"magic":M}      -> {"mask":n,"cards":[..]}
//   {"op":"sort","cards":[..]}                              -> {"cards":[..]}
// Anything malformed or outside what a hand can be -> {"error":"..."}.
//
// Cards are card bytes (valid cards only); a hand holds at most 14 cards and at most five
// copies of a card (the fifth being the wild card a waiting search adds); "weaves" may be left
// out for none, at most four, each kind one of the weave action bits; M is 0-33, or 34 for none.

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"

#include <string>
#include <string_view>

namespace kqmj_cards_tool {

class CardsTool {
public:
    explicit CardsTool(KQMJ::CGameLogic& logic);

    // The result line for one request line, without the line feed.
    std::string handle(std::string_view line);

private:
    KQMJ::CGameLogic& m_logic;
};

} // namespace kqmj_cards_tool
