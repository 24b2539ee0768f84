// Table talk: voice messages, typed texts, predefined phrases and expressions, sent as one
// record on the frame channel and handed to the speaker's seat on every receiving table.

#include "GameLib/Game/Game/GameBase.h"
#include "GameLib/Game/Game/GameScencePrompt.h"

#include "Bridge/TalkFiles.h"
#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Script/UtilityFormat.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Kernel/kernel/server/CMD_GameServer.h"
#include "GameLib/Kernel/kernel/server/CMD_TableTalk.h"
#include "GameLib/Kernel/kernel/server/IServerItem.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include "engine/platform/Files.h"

#include <algorithm>
#include <cstring>

namespace {

// Seconds of muted music for a voice message: one per 1200 bytes, plus 2, at most 10.
float voicePlayTime(std::uint32_t dwDataSize)
{
    return static_cast<float>(std::min<std::uint32_t>(dwDataSize / 1200 + 2, 10));
}

constexpr float kPhraseMuteTime = 5.0f;
constexpr const char* kRecordError = "Record Error";

// A phrase is "sound path:words" and an expression an image path, both named by another
// player: a path that is not a resource of its kind is dropped, so the seat shows the words
// without a sound, or the bubble without an image.
void keepResourcePaths(CMD_GR_C_TableTalk& kTalk)
{
    std::string kText = text_field::read(kTalk.strString);
    if (kTalk.cbType == TALK_TYPE_DEFINE) {
        std::size_t colon = kText.find(':');
        std::string kPath = kText.substr(0, colon);
        if (!kPath.empty() && talk_resource_path(kPath, TalkResourceKind::PhraseSound).empty()) {
            utility::log("TALK: phrase sound refused");
            kText = colon == std::string::npos ? std::string() : kText.substr(colon);
        }
    } else if (kTalk.cbType == TALK_TYPE_BIAOQING) {
        if (!kText.empty() && talk_resource_path(kText, TalkResourceKind::EmoticonImage).empty()) {
            utility::log("TALK: expression image refused");
            kText.clear();
        }
    }
    text_field::write(kTalk.strString, kText);
}

} // namespace

void GameBase::sendTalk(int iChair, std::uint8_t cbType, const std::string& kText, const std::string& kVoice)
{
    CMD_GR_C_TableTalk kTalk {};
    kTalk.cbType = cbType;
    kTalk.cbChairID = static_cast<std::uint8_t>(iChair);
    if (!kText.empty())
        utility::StringToChar(kText, kTalk.strString);
    kTalk.strTalkSize = static_cast<std::uint32_t>(kVoice.size());

    std::string kRecord(reinterpret_cast<const char*>(&kTalk), sizeof kTalk);
    kRecord += kVoice;
    if (IServerItem* pItem = serverItem())
        pItem->SendSocketData(
            MDM_GF_FRAME, SUB_GF_TABLE_TALK, kRecord.data(), static_cast<std::uint16_t>(kRecord.size()));
}

void GameBase::sendTalkFile(int iChair, const std::string& kFile)
{
    auto kData = engine::Files::shared().read(kFile);
    // A recording one frame message cannot carry is refused like an unreadable one.
    if (kData.is_error() || kData.value().size() > TALK_MAX_VOICE) {
        utility::log("TALK: recording not sent (%s)",
            kData.is_error() ? kData.error().message.c_str() : "longer than one message");
        GameScencePrompt::ShowTopMsg(kRecordError);
        return;
    }
    sendTalk(iChair, TALK_TYPE_FILE, std::string(), kData.value());
}

void GameBase::sendTalkString(int iChair, const std::string& strString)
{
    sendTalk(iChair, TALK_TYPE_STRING, strString, std::string());
}

void GameBase::sendTalkDefine(int iChair, const std::string& strSoundPath)
{
    sendTalk(iChair, TALK_TYPE_DEFINE, strSoundPath, std::string());
}

void GameBase::sendTalkBiaoQing(int iChair, const std::string& strFilePath)
{
    sendTalk(iChair, TALK_TYPE_BIAOQING, strFilePath, std::string());
}

bool GameBase::RevTalk(void* data, int dataSize)
{
    if (!IsInGame())
        return true;
    // A record shorter than its head, or shorter than the voice it announces, is ignored.
    if (!data || dataSize < static_cast<int>(TALK_HEAD_SIZE))
        return true;
    CMD_GR_C_TableTalk kTalk {};
    std::memcpy(&kTalk, data, sizeof kTalk);
    if (static_cast<std::uint64_t>(TALK_HEAD_SIZE) + kTalk.strTalkSize > static_cast<std::uint64_t>(dataSize))
        return true;
    // The seat reads the text as a C string: it ends inside the field.
    text_field::write(kTalk.strString, text_field::read(kTalk.strString));

    switch (kTalk.cbType) {
    case TALK_TYPE_FILE:
        RevTalk_File(&kTalk, static_cast<const char*>(data) + TALK_HEAD_SIZE);
        break;
    case TALK_TYPE_STRING:
        RevTalk_String(&kTalk);
        break;
    case TALK_TYPE_DEFINE:
        keepResourcePaths(kTalk);
        RevTalk_TalkIdex(&kTalk);
        break;
    case TALK_TYPE_BIAOQING:
        keepResourcePaths(kTalk);
        RevTalk_BiaoQing(&kTalk);
        break;
    default:
        break;
    }
    return true;
}

void GameBase::showTalk(CMD_GR_C_TableTalk* pNetInfo)
{
    if (GamePlayer* pPlayer = getBasePlayerByChairID(pNetInfo->cbChairID))
        pPlayer->showTalkState(pNetInfo);
}

void GameBase::RevTalk_File(CMD_GR_C_TableTalk* pNetInfo, const char* pVoice)
{
    if (pNetInfo->strTalkSize == 0)
        return;
    auto kStored = TalkVoiceFiles::shared().store(std::string_view(pVoice, pNetInfo->strTalkSize));
    if (kStored.is_error())
        utility::log("TALK: voice message not written: %s", kStored.error().message.c_str());

    float fTime = voicePlayTime(pNetInfo->strTalkSize);
    SoundFun& kSound = SoundFun::Instance();
    kSound.PaseBackMusic();
    kSound.ResumeBackMusic(fTime);
    kSound.PaseEffectMusic();
    kSound.ResumeEffectMusic(fTime);
    if (!kStored.is_error())
        kSound.playCustomEffect(kStored.value().wav_path);
    showTalk(pNetInfo);
}

void GameBase::RevTalk_String(CMD_GR_C_TableTalk* pNetInfo)
{
    showTalk(pNetInfo);
}

void GameBase::RevTalk_TalkIdex(CMD_GR_C_TableTalk* pNetInfo)
{
    SoundFun& kSound = SoundFun::Instance();
    kSound.PaseBackMusic();
    kSound.ResumeBackMusic(kPhraseMuteTime);
    showTalk(pNetInfo);
}

void GameBase::RevTalk_BiaoQing(CMD_GR_C_TableTalk* pNetInfo)
{
    showTalk(pNetInfo);
}
