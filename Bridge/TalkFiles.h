#pragma once
// What table talk may touch on disk.
//
// Received voice messages are written as "TableTalk<n>.arm" (n counts the messages of the run
// from 1) with a playable "TableTalk<n>.wav" beside it in the writable directory. Only the
// newest pair is kept: writing one deletes the one before, and start-up deletes what earlier
// runs left. Phrase sounds and emoticon images named by other players are resource-pack files
// only: a relative path without "..", with the expected extension, found in the resource
// folders and never in the writable directory.

#include "engine/core/Result.h"

#include <string>
#include <string_view>

class TalkVoiceFiles {
public:
    struct Stored {
        std::string arm_path;
        std::string wav_path;
    };

    static TalkVoiceFiles& shared();

    // Deletes every "TableTalk*" file in the writable directory; returns how many went.
    std::size_t remove_leftovers();
    // Writes the next message, converts it to WAV and deletes the previous message's pair.
    // The WAV may be missing or partial when the data is not AMR (the conversion logs why).
    engine::Result<Stored> store(std::string_view amr_bytes);
    // Messages stored in this run.
    int count() const { return m_count; }
    // Starts the numbering again (tests).
    void reset()
    {
        m_count = 0;
        m_previous = {};
    }

private:
    int m_count { 0 };
    Stored m_previous;
};

enum class TalkResourceKind { PhraseSound, EmoticonImage };

// The full path of a talk resource named by another player, or "" when the name is not a
// resource-pack file of that kind.
std::string talk_resource_path(std::string_view name, TalkResourceKind kind);
