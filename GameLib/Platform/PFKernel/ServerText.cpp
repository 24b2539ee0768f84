/*
 * Extracts texts from server payloads and converts them to UTF-8.
 */
#include "GameLib/Platform/PFKernel/ServerText.h"

#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Platform/PFDefine/TextField.h"

namespace server_text {

std::string to_utf8(const std::string& gbk)
{
    if (gbk.empty())
        return {};
    std::string utf8 = utility::a_u8(gbk);
    return utf8.empty() ? gbk : utf8;
}

std::string at(const void* data, int size, std::size_t offset)
{
    // The sign is tested before the cast, which would turn -1 into a huge size. With offset 4, a
    // size of 4 gives "".
    if (!data || size < 0 || static_cast<std::size_t>(size) <= offset)
        return {};
    return text_field::read(static_cast<const char*>(data) + offset, static_cast<std::size_t>(size) - offset);
}

} // namespace server_text
