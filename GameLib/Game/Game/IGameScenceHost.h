#pragma once
// What the game manager needs from the screens around it: the scene manager hangs the game table
// under its root (addGameNode), hides every lobby screen before a game is shown (HideAll) and
// returns to the home screen (InHomeScence); the notice layer shows texts to the player.
//
// The scene manager implements this and hands itself to KQGameManager's constructor. Without a
// host (tools and tests that run no screens) the game manager writes each text to the log
// instead and has no table to hang.

#include <string>

namespace engine {
class Node;
}

class IGameScenceHost {
public:
    virtual ~IGameScenceHost() = default;

    // Adds `node` (the game table) to the root below every other screen.
    virtual void addGameNode(engine::Node* node) = 0;
    // Hides every switchable screen; pop-ups and notices stay.
    virtual void HideAll(engine::Node* node) = 0;
    virtual void InHomeScence() = 0;

    // A UTF-8 text as a top message.
    virtual void ShowTopMsg(const std::string& text) = 0;
    // The script text with that key as a top message.
    virtual void ShowTopMsgByScript(const std::string& key) = 0;
    // The script text with that key as a notice.
    virtual void ShowNoticeMsgByScript(const std::string& key) = 0;
};
