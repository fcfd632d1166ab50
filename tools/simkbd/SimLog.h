#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

// The frame log: requests, replies and events, one line each, also appended
// to a file when one is named. Not locked: SimDevice serialises its use.
class SimLog
{
public:
    static constexpr size_t kMaxLines = 20000;

    ~SimLog();

    void setFile(const std::string &path);
    // Lines kept in memory, the oldest dropped first; 0 keeps none (the
    // file, when one is named, still gets every line).
    void setCapacity(size_t lines);
    void frame(char direction, const std::vector<uint8_t> &bytes);
    void note(const std::string &text);
    std::string text() const;
    void clear();

    static std::string hex(const uint8_t *data, size_t size);
    // Bytes as "0A FF 12" after what `to` holds.
    static void appendHex(std::string &to, const uint8_t *data, size_t size);

private:
    void add(std::string line);

    std::deque<std::string> m_lines;
    size_t m_capacity = kMaxLines;
    std::FILE *m_file = nullptr;
};
