/*
 * Fetches images for nodes, stores them as PNG files and hands the textures to the sprites waiting
 * for them. addDown answers from an existing file or adds an entry to m_kImagicDownList, starting
 * a request when no other entry waits for that file. The request's callback, GetImagic, only
 * queues the response. upTime, run by the scheduler, then lets OnImagic decode one response, save
 * it and serve the entries with its address, and ages what is left. setNodeHooks must come before
 * addDown, because without kind_of no node is accepted.
 */
#include "GameLib/GameNet/ImagicDownManager.h"

#include "Bridge/BridgeLog.h"
#include "Bridge/MCWebReq.h"
#include "engine/core/Scheduler.h"
#include "engine/media/Image.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Node.h"
#include "engine/platform/Files.h"

namespace {

constexpr const char* kScheduleKey = "ImagicDownManager::upTime";

// The texture of an existing file, without the cache's "not found" line for a missing one.
engine::Texture* load_existing(const std::string& name)
{
    if (!engine::Files::shared().exists(name))
        return nullptr;
    return engine::TextureCache::shared().add_image(name);
}

} // namespace

ImagicDownManager::ImagicDownManager()
{
    engine::Scheduler::main().schedule(this, kScheduleKey, [this](float dt) { upTime(dt); });
}

ImagicDownManager::~ImagicDownManager()
{
    // The scheduled lambda holds a bare this, so it must be gone before the object is. The key and
    // target must match those given to schedule().
    engine::Scheduler::main().unschedule(this, kScheduleKey);
}

// Only the last match is replaced: an address ending in "/abc/0" comes back ending in "/abc/132",
// and one without "/0" comes back unchanged.
std::string ImagicDownManager::rewriteAddress(std::string kUrl)
{
    // WeChat's head-image addresses end in a size: "/0" is the full 640 pixels; the lobby and
    // the table show 132. Each match is searched again from 4 characters after it.
    std::size_t last = std::string::npos;
    for (std::size_t pos = kUrl.find("/0"); pos != std::string::npos; pos = kUrl.find("/0", pos + 4))
        last = pos;
    if (last != std::string::npos)
        kUrl.replace(last, 2, "/132");
    return kUrl;
}

// The bytes are summed as unsigned, so those above 127 add rather than subtract. For user 7 and
// the address "ab" the sum is 97 + 98 = 195 and the name "7Idex195".
std::string ImagicDownManager::cacheName(const std::string& kUrl, int iUserID)
{
    unsigned long long sum = 0;
    for (unsigned char c : kUrl)
        sum += c;
    return std::to_string(iUserID) + "Idex" + std::to_string(sum);
}

void ImagicDownManager::addDown(engine::Node* pNode, const std::string& kUrl, int iUserID, bool bSameSize)
{
    // The name is taken from the address as given, before rewriting. A caller that works out the
    // name itself must pass the same unrewritten address to cacheName.
    std::string kName = cacheName(kUrl, iUserID);
    addDown(pNode, rewriteAddress(kUrl), kName, bSameSize);
}

void ImagicDownManager::addDown(engine::Node* pNode, const std::string& kUrl, const std::string& kFileName,
                                bool bSameSize)
{
    if (kUrl.empty())
        return;
    ImagicNodeKind kind = pNode && m_kHooks.kind_of ? m_kHooks.kind_of(pNode) : ImagicNodeKind::Other;
    if (kind == ImagicNodeKind::Other) {
        BridgeLogError("addDown");
        return;
    }
    std::string kFile = engine::Files::shared().writable_directory() + kFileName + ".png";

    // A sprite gets its image inside this call and no entry is made; a menu gets nothing set. A
    // file that yields no texture falls through to a new download.
    if (engine::Texture* texture = load_existing(kFile)) {
        if (kind == ImagicNodeKind::Sprite && m_kHooks.set_imagic)
            m_kHooks.set_imagic(pNode, texture, kFile, bSameSize);
        return;
    }
    bool downloading = false;
    for (const auto& info : m_kImagicDownList) {
        if (info.kImagicName != kFile)
            continue;
        // pNode is not null here, since null counted as Other above, so the unset one of the two
        // references cannot match by accident.
        if (info.pSprite.get() == pNode || info.pMenu.get() == pNode)
            return; // this node already waits for this file
        downloading = true;
    }

    ImagicDownInfo info;
    if (kind == ImagicNodeKind::Sprite)
        info.pSprite = pNode;
    else
        info.pMenu = pNode;
    info.kUrl = kUrl;
    info.kImagicName = kFile;
    info.bSameSize = bSameSize;
    // Only the entry that starts the download holds a request. Entries that join later are found
    // by address in OnImagic.
    if (!downloading) {
        info.pRequest = MCWebReq::instance().getFileEx(
            kUrl, [this](HttpClientEx* pClient, HttpResponse* pResponse) { GetImagic(pClient, pResponse); });
    }
    m_kImagicDownList.push_back(std::move(info));
}

void ImagicDownManager::GetImagic(HttpClientEx*, HttpResponse* pResponse)
{
    if (pResponse)
        m_kResponses.emplace_back(pResponse);
}

void ImagicDownManager::OnImagic()
{
    if (m_kResponses.empty())
        return;
    // This local reference keeps the response alive after the pop, as its address and data are
    // read further down.
    engine::RefPtr<HttpResponse> pResponse = std::move(m_kResponses.front());
    m_kResponses.pop_front();
    const std::string& kUrl = pResponse->getHttpRequest()->getUrl();

    // This name is used when no entry has the address any more, for instance because it expired
    // first.
    std::string kFile = engine::Files::shared().writable_directory() + "test.png";
    for (const auto& info : m_kImagicDownList) {
        if (info.kUrl == kUrl) {
            kFile = info.kImagicName;
            break;
        }
    }

    const auto& data = pResponse->getResponseData();
    if (data.empty())
        return; // a failed download: the entries wait until they expire

    // Stays null when decoding or saving fails. The entries are still removed below, but no image
    // is set.
    engine::Texture* texture = nullptr;
    auto image = engine::decode_image(std::string_view(data.data(), data.size()));
    if (image.is_error()) {
        BridgeLog("ImagicDownManager: %s", image.error().message.c_str());
    } else if (auto saved = engine::save_png(image.value(), kFile); saved.is_error()) {
        BridgeLogError("ImagicDownManager: %s", saved.error().message.c_str());
    } else {
        // Saving comes first because release_value() gives the image away.
        texture = engine::TextureCache::shared().add_image(image.release_value(), kFile);
    }

    for (auto it = m_kImagicDownList.begin(); it != m_kImagicDownList.end();) {
        if (it->kUrl != kUrl) {
            ++it;
            continue;
        }
        if (it->pSprite && texture && m_kHooks.set_imagic)
            m_kHooks.set_imagic(it->pSprite.get(), texture, kFile, it->bSameSize);
        release(*it);
        it = m_kImagicDownList.erase(it);
    }
}

void ImagicDownManager::upTime(float fTime)
{
    // Responses are served before ageing, so an entry answered in this frame is not dropped for
    // its age first.
    OnImagic();
    for (auto it = m_kImagicDownList.begin(); it != m_kImagicDownList.end();) {
        it->fActTime += fTime;
        // The limit itself still passes: with frames of 0.5 s an entry survives the 40th at 20.0 s
        // and goes on the 41st.
        if (it->fActTime > kExpireSeconds) {
            release(*it);
            it = m_kImagicDownList.erase(it);
        } else {
            ++it;
        }
    }
}

engine::Texture* ImagicDownManager::getDownTexture(const std::string& kName)
{
    if (kName.empty())
        return nullptr;
    if (engine::Texture* texture = load_existing(kName))
        return texture;
    if (engine::Texture* texture = load_existing("head/" + kName))
        return texture;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // "a/b.png" becomes "b.png".
    std::string kLast = kName.substr(kName.find_last_of('/') + 1);
    return load_existing(engine::Files::shared().writable_directory() + kLast);
}

void ImagicDownManager::release(ImagicDownInfo& info)
{
    info.pSprite = nullptr;
    info.pMenu = nullptr;
    info.pRequest = nullptr;
}

void ImagicDownManager::clear()
{
    for (auto& info : m_kImagicDownList)
        release(info);
    m_kImagicDownList.clear();
    m_kResponses.clear();
}
