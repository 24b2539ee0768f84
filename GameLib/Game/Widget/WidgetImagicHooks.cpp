/*
 * Hands the download manager two lambdas without captures: one sorts a node by its dynamic type,
 * the other passes a finished image file on to a sprite.
 */
#include "GameLib/Game/Widget/WidgetImagicHooks.h"

#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/GameNet/ImagicDownManager.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

void installImagicDownHooks()
{
    ImagicDownManager::Instance().setNodeHooks({
        [](engine::Node* pNode) {
            if (dynamic_cast<engine::Sprite*>(pNode))
                return ImagicNodeKind::Sprite;
            if (dynamic_cast<engine::Menu*>(pNode))
                return ImagicNodeKind::Menu;
            return ImagicNodeKind::Other;
        },
        [](engine::Node* pSprite, engine::Texture*, const std::string& kFile, bool bSameSize) {
            // The texture argument is ignored; setImagic receives the file name instead.
            WidgetFun::setImagic(pSprite, kFile, bSameSize);
        },
    });
}
