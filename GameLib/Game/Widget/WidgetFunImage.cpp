// Images: sprites, image references, mask sprites.

#include "GameLib/Game/Script/UtilityNode.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetFun_internal.h"
#include "GameLib/Game/Widget/WidgetManager_internal.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>

using widget_detail::namedWidget;
using widget_detail::widgetAs;

namespace {

// Puts images on sprites, creates sprites, and handles mask textures and opacity. An image name is
// tried as a frame of the shared frame cache first and as an image file second, both when an
// existing sprite changes its picture and when a new one is created. Changing a picture can keep
// the size on screen, for which the old size must be measured before the new image goes in.
// Texture descriptions in text form are parsed into a WidgeTextureInfo, which createSprite and
// setTexture then use.
constexpr const char* kErrorImage = "public/Error.png";

engine::Size displayedSize(const engine::Node* pNode)
{
    // Content size times scale: 100 by 50 at a scale of 2 gives 200 by 100. The scale of parent
    // nodes is not counted.
    engine::Size kContent = pNode->content_size();
    return { kContent.width * pNode->scale_x(), kContent.height * pNode->scale_y() };
}

// Shows a frame of the frame cache or an image file on the sprite; false when neither loads.
bool show(engine::Sprite* pSprite, const std::string& kFile)
{
    // The cache is asked first, so a frame wins over an image file of the same name. When both
    // fail, the sprite has not been touched and keeps its old picture.
    if (engine::SpriteFrame* pFrame = engine::SpriteFrameCache::shared().get(kFile)) {
        pSprite->set_sprite_frame(pFrame);
        return true;
    }
    engine::Texture* pTexture = engine::TextureCache::shared().add_image(kFile);
    if (!pTexture)
        return false;
    pSprite->set_texture(pTexture);
    return true;
}

} // namespace

void WidgetFun::setPlaceImagicKey(engine::Node* pNode, const std::string& kKey)
{
    // The image name comes from the node's own user info under this key, and the new image is
    // fitted to the size shown so far. A node without user info passes kNotFind on as the file
    // name.
    setImagic(pNode, getWidgetUserInfo(pNode, kKey), true);
}

void WidgetFun::setPlaceImagicKey(engine::Node* pRoot, const std::string& kNamePath, const std::string& kKey)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setPlaceImagicKey"))
        setPlaceImagicKey(pNode, kKey);
}

void WidgetFun::setImagic(engine::Node* pNode, const std::string& kFile, bool bSameSize)
{
    auto* pSprite = widgetAs<engine::Sprite>(pNode, "setImagic");
    if (!pSprite)
        return;
    // Must be taken before show(), since the new image may bring another content size. For a
    // sprite shown at 200 by 100, a new image of 400 by 200 needs a scale of 0.5 to look the same
    // size.
    engine::Size kShown = displayedSize(pSprite);
    if (!show(pSprite, kFile)) {
        FV_ASSERT_FAILED(kFile);
        return;
    }
    if (bSameSize)
        utility::setSpriteScaleBySize(pSprite, kShown);
}

void WidgetFun::setImagic(engine::Node* pRoot, const std::string& kNamePath, const std::string& kFile, bool bSameSize)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setImagic"))
        setImagic(pNode, kFile, bSameSize);
}

void WidgetFun::setImagicWithMask(engine::Node* pRoot, const std::string& kNamePath, const std::string& kFile)
{
    // Passing false leaves the scale as it is, so an image of another size also shows at another
    // size.
    setImagic(pRoot, kNamePath, kFile, false);
}

void WidgetFun::setImagicAple(engine::Node* pNode, float fAple)
{
    // Values outside 0 to 1 are clamped before the conversion, so 1.5 counts as 1 and -0.2 as 0.
    if (auto* pSprite = widgetAs<engine::Sprite>(pNode, "setImagicAple"))
        pSprite->set_opacity(widget_detail::opacityFromFraction(std::clamp(fAple, 0.0f, 1.0f)));
}

void WidgetFun::setImagicAple(engine::Node* pRoot, const std::string& kNamePath, float fAple)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setImagicAple"))
        setImagicAple(pNode, fAple);
}

void WidgetFun::setImagicPercent(engine::Node* pNode, float fPercent)
{
    auto* pSprite = widgetAs<engine::Sprite>(pNode, "setImagicPercent");
    if (!pSprite || !pSprite->texture())
        return;
    // Cuts the picture from the right by narrowing the texture rectangle. The percent is a
    // fraction: a texture 200 pixels wide with 0.25 shows its left 50 pixels at full height. It is
    // not clamped here, so callers keep it within 0 to 1.
    engine::Texture* pTexture = pSprite->texture();
    pSprite->set_texture_rect({ 0.0f, 0.0f, static_cast<float>(pTexture->pixels_wide()) * fPercent,
                                static_cast<float>(pTexture->pixels_high()) });
}

void WidgetFun::setImagicPercent(engine::Node* pRoot, const std::string& kNamePath, float fPercent)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "setImagicPercent"))
        setImagicPercent(pNode, fPercent);
}

void WidgetFun::useMaskSprite(engine::Node* pNode, const std::string& kMaskFile)
{
    if (auto* pMask = widgetAs<MaskSprite>(pNode, "useMaskSprite"))
        pMask->useMaskTexture(kMaskFile);
}

void WidgetFun::useMaskSprite(engine::Node* pRoot, const std::string& kNamePath, const std::string& kMaskFile)
{
    if (engine::Node* pNode = namedWidget(pRoot, kNamePath, "useMaskSprite"))
        useMaskSprite(pNode, kMaskFile);
}

void WidgetFun::useMaskSpriteAll(engine::Node* pNode, const std::string& kMaskFile)
{
    if (!pNode)
        return;
    // A plain cast, because other node types are expected in the tree: they are passed over, but
    // their children are still visited.
    if (auto* pMask = dynamic_cast<MaskSprite*>(pNode))
        pMask->useMaskTexture(kMaskFile);
    for (engine::Node* pChild : pNode->get_children())
        useMaskSpriteAll(pChild, kMaskFile);
}

bool WidgetFun::isSpriteTouched(engine::Node* pSprite, const engine::Point& kPoint)
{
    return utility::IsSpriteInTouch(kPoint, pSprite);
}

engine::Sprite* WidgetFun::createSprite(const std::string& kFile)
{
    // Only an empty name is answered with null at this point. A name that can't be loaded falls
    // through to the error image, which makes the missing picture visible on screen.
    if (kFile.empty())
        return nullptr;
    if (engine::SpriteFrameCache::shared().get(kFile))
        return engine::Sprite::create_with_sprite_frame_name(kFile);
    if (engine::Sprite* pSprite = engine::Sprite::create(kFile))
        return pSprite;
    return engine::Sprite::create(kErrorImage);
}

engine::Sprite* WidgetFun::createSprite(const WidgeTextureInfo& kInfo)
{
    // An empty file name gives null here, hence the check before the rectangle is applied.
    engine::Sprite* pSprite = createSprite(kInfo.kFile);
    if (pSprite && kInfo.bHaveRect)
        pSprite->set_texture_rect(kInfo.kRect);
    return pSprite;
}

WidgeTextureInfo WidgetFun::paseTextureInfo(const std::string& kText)
{
    WidgeTextureInfo kInfo;
    // "a.png" gives a file alone, while "a.png:" followed by a rectangle text also fills kRect and
    // sets bHaveRect. Other field counts are reported and the info is returned as constructed. A
    // file name can't contain a colon itself.
    std::vector<std::string> kFields = utility::split(kText, ":");
    if (kFields.size() == 1) {
        kInfo.kFile = kFields[0];
    } else if (kFields.size() == 2) {
        kInfo.kFile = kFields[0];
        kInfo.kRect = utility::parseRect(kFields[1]);
        kInfo.bHaveRect = true;
    } else {
        FV_ASSERT_FAILED(kText + " paseTextureInfo Error");
    }
    return kInfo;
}

void WidgetFun::setTexture(engine::Node* pNode, const WidgeTextureInfo& kInfo)
{
    auto* pSprite = widgetAs<engine::Sprite>(pNode, "setTexture");
    if (!pSprite)
        return;
    if (!show(pSprite, kInfo.kFile)) {
        FV_ASSERT_FAILED(kInfo.kFile);
        return;
    }
    // Applied after show() so that the rectangle selects a part of the new image. The scale is not
    // adjusted, unlike in setImagic with bSameSize.
    if (kInfo.bHaveRect)
        pSprite->set_texture_rect(kInfo.kRect);
}
