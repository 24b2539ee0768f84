/*
 * Packs values at the back of a byte vector and takes them off the front, so a reader must pop in
 * the order the writer pushed. Texts and nested streams share one layout, an int length and then
 * the bytes, and pop_length() checks that length for both.
 */
#include "GameLib/Platform/PFDefine/datastream.h"

#include <cstring>

datastream::datastream(const void* data, int size)
{
    if (data && size > 0)
        pushValue(data, size);
}

// Gives an index and not a pointer, since resize() may move the buffer.
std::size_t datastream::inc_size(std::size_t n)
{
    std::size_t at = size();
    resize(at + n);
    return at;
}

void datastream::pushValue(const std::string& text)
{
    pushValue(static_cast<int>(text.size()));
    pushValue(text.data(), static_cast<int>(text.size()));
}

void datastream::pushValue(const void* data, int size)
{
    if (!data || size <= 0)
        return;
    std::size_t at = inc_size(static_cast<std::size_t>(size));
    std::memcpy(this->data() + at, data, static_cast<std::size_t>(size));
}

void datastream::pushValueData(const datastream& nested)
{
    pushValue(static_cast<int>(nested.size()));
    pushValue(nested.data(), static_cast<int>(nested.size()));
}

bool datastream::popValue(void* data, unsigned int size)
{
    if (size > this->size())
        return false;
    if (size == 0)
        return true;
    // A null target skips the bytes: they are still removed below.
    if (data)
        std::memcpy(data, this->data(), size);
    erase(begin(), begin() + static_cast<std::ptrdiff_t>(size));
    return true;
}

long long datastream::pop_length()
{
    int length = 0;
    if (!popValue(length))
        return -1;
    // The four length bytes are already gone here, so size() counts only what follows them. A
    // length of 5 with 3 bytes behind it gives -1, and those 3 bytes stay in the stream.
    if (length < 0 || static_cast<std::size_t>(length) > size())
        return -1;
    return length;
}

bool datastream::popValue(std::string& text)
{
    long long length = pop_length();
    if (length < 0)
        return false;
    if (length == 0)
        return true; // an empty text leaves the target as it was
    text.assign(data(), static_cast<std::size_t>(length));
    erase(begin(), begin() + static_cast<std::ptrdiff_t>(length));
    return true;
}

bool datastream::popValueData(datastream& nested)
{
    long long length = pop_length();
    if (length < 0)
        return false;
    if (length == 0)
        return true;
    // The bytes are copied out before the erase, which shifts the rest of the stream to the front.
    nested.assign(begin(), begin() + static_cast<std::ptrdiff_t>(length));
    erase(begin(), begin() + static_cast<std::ptrdiff_t>(length));
    return true;
}
