#pragma once
// Head images: each one is downloaded once, kept as a PNG file in the writable directory
// ("<user id>Idex<byte sum of the address>.png") and put into the image widgets that asked for
// it; later requests for the same player and address come from the file.
//
// Several widgets asking for one image share one download. Responses wait in arrival order and
// at most one is decoded per frame; a request that gets no image within 20 s is dropped.
// Responses are matched to their requests by the exact address. Main thread only.
//
// How a node is told apart (sprite, menu, anything else) and how an image is put into a sprite
// belong to the widget framework; they are handed in with setNodeHooks (WidgetFun::setImagic).

#include "Bridge/HttpRequest.h"
#include "GameLib/Game/FV/FvSingleton.h"
#include "engine/core/Ref.h"

#include <deque>
#include <functional>
#include <list>
#include <string>

namespace engine {
class Node;
class Texture;
} // namespace engine

struct ImagicDownInfo {
    engine::RefPtr<engine::Node> pSprite; // the requesting node when it is a sprite
    engine::RefPtr<engine::Node> pMenu;   // the requesting node when it is a menu
    engine::RefPtr<HttpRequest> pRequest; // when this entry started the download
    std::string kUrl;                     // the (rewritten) image address
    std::string kImagicName;              // full path of the PNG file
    float fActTime { 0.0f };              // seconds since the request
    bool bSameSize { false };             // passed on to the image setter
};

enum class ImagicNodeKind { Sprite, Menu, Other };

struct ImagicNodeHooks {
    std::function<ImagicNodeKind(engine::Node*)> kind_of;
    // Puts the image file (already in the texture cache as `texture`) into a sprite node.
    std::function<void(engine::Node* sprite, engine::Texture* texture, const std::string& file, bool same_size)>
        set_imagic;
};

class ImagicDownManager : public FvSingleton<ImagicDownManager> {
public:
    ImagicDownManager();
    ~ImagicDownManager();

    void setNodeHooks(ImagicNodeHooks hooks) { m_kHooks = std::move(hooks); }

    // The entry point of every caller: works out the cache name and the 132-pixel address.
    void addDown(engine::Node* pNode, const std::string& kUrl, int iUserID, bool bSameSize);
    void addDown(engine::Node* pNode, const std::string& kUrl, const std::string& kFileName, bool bSameSize);

    void GetImagic(HttpClientEx* pClient, HttpResponse* pResponse);
    void OnImagic();
    void upTime(float fTime);

    // A texture for `kName`: as given, under "head/", or the last path segment in the writable
    // directory; null when none loads.
    engine::Texture* getDownTexture(const std::string& kName);

    // The cache name and address addDown works out (kept apart for the callers that need them).
    static std::string cacheName(const std::string& kUrl, int iUserID);
    static std::string rewriteAddress(std::string kUrl);

    std::size_t pendingCount() const { return m_kImagicDownList.size(); }
    std::size_t responseCount() const { return m_kResponses.size(); }
    // Drops everything pending (tests reset between cases).
    void clear();

    static constexpr float kExpireSeconds = 20.0f;

private:
    void release(ImagicDownInfo& info);

    ImagicNodeHooks m_kHooks;
    std::list<ImagicDownInfo> m_kImagicDownList;
    std::deque<engine::RefPtr<HttpResponse>> m_kResponses;
};
