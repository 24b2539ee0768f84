#pragma once
// datastream: a growable byte sequence with typed push (append at the end) and pop (take from
// the front). Variable-length records (game records, private-room summaries, replays) are
// written and read through one StreamValue(datastream&, bool write) per record.
//
// Encodings, all little-endian: unsigned char 1 byte, unsigned short 2, int / unsigned int 4,
// long long 8; raw bytes as given; text = int length + bytes (no terminator, no conversion);
// nested stream = int length + bytes; vector = unsigned count + elements.
//
// Pops never read past the end: a scalar pop with too few bytes left changes neither the target
// nor the stream; a text or nested stream whose length is negative or longer than what is left
// keeps its target (the length itself is consumed); a vector pop stops appending at the first
// element that is not there. The pops answer whether they filled the target.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class datastream : public std::vector<char> {
public:
    datastream() = default;
    datastream(const void* data, int size);

    void pushValue(unsigned char value) { push(value); }
    void pushValue(unsigned short value) { push(value); }
    void pushValue(int value) { push(value); }
    void pushValue(unsigned int value) { push(value); }
    void pushValue(long long value) { push(value); }
    void pushValue(const std::string& text);
    void pushValue(const void* data, int size);
    void pushValueData(const datastream& nested);
    template<typename T>
    void pushValueVector(const std::vector<T>& values)
    {
        pushValue(static_cast<unsigned int>(values.size()));
        for (const T& value : values)
            pushValue(value);
    }

    bool popValue(unsigned char& value) { return pop(value); }
    bool popValue(unsigned short& value) { return pop(value); }
    bool popValue(int& value) { return pop(value); }
    bool popValue(unsigned int& value) { return pop(value); }
    bool popValue(long long& value) { return pop(value); }
    bool popValue(std::string& text);
    bool popValue(void* data, unsigned int size);
    bool popValueData(datastream& nested);
    template<typename T>
    bool popValueVector(std::vector<T>& values)
    {
        unsigned int count = 0;
        if (!popValue(count))
            return false;
        for (unsigned int i = 0; i < count; ++i) {
            // A count larger than what follows must not grow the vector past the stream's end.
            if (empty())
                return false;
            T value {};
            if (!popValue(value))
                return false;
            values.push_back(std::move(value));
        }
        return true;
    }

    // Grows the sequence by n bytes and gives the position of the new bytes.
    std::size_t inc_size(std::size_t n);

    template<typename T>
    void push(T value)
    {
        static_assert(std::is_integral_v<T>);
        std::size_t at = inc_size(sizeof(T));
        auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            (*this)[at + i] = static_cast<char>(static_cast<unsigned char>(bits >> (8 * i)));
    }

    template<typename T>
    bool pop(T& value)
    {
        static_assert(std::is_integral_v<T>);
        if (size() < sizeof(T))
            return false;
        std::make_unsigned_t<T> bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits = static_cast<std::make_unsigned_t<T>>(bits | (static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>((*this)[i])) << (8 * i)));
        value = static_cast<T>(bits);
        erase(begin(), begin() + static_cast<std::ptrdiff_t>(sizeof(T)));
        return true;
    }

private:
    // Pops the int length of a text or nested stream; -1 when missing, negative or too long.
    long long pop_length();
};

// One field of a record's StreamValue: pushes it when writing, pops it into the field when
// reading, so a record lists its fields once for both directions.
template<typename T>
void StreamField(datastream& stream, bool write, T& field)
{
    if (write)
        stream.pushValue(field);
    else
        stream.popValue(field);
}

template<typename T>
void StreamField(datastream& stream, bool write, std::vector<T>& field)
{
    if (write)
        stream.pushValueVector(field);
    else
        stream.popValueVector(field);
}
