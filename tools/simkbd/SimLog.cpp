#include "SimLog.h"

SimLog::~SimLog()
{
    if (m_file)
        std::fclose(m_file);
}

void SimLog::setFile(const std::string &path)
{
    if (m_file)
        std::fclose(m_file);
    m_file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    if (!path.empty() && !m_file)
        std::fprintf(stderr, "simkbd: cannot open log file %s\n", path.c_str());
}

void SimLog::frame(char direction, const std::vector<uint8_t> &bytes)
{
    add(std::string(1, direction) + " " + hex(bytes.data(), bytes.size()));
}

void SimLog::note(const std::string &text) { add("# " + text); }

std::string SimLog::text() const
{
    std::string all;
    for (const std::string &line : m_lines) {
        all += line;
        all += '\n';
    }
    return all;
}

void SimLog::clear() { m_lines.clear(); }

std::string SimLog::hex(const uint8_t *data, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    // Sized once and written in place: every frame of a live stream passes here.
    std::string s(size ? size * 3 - 1 : 0, ' ');
    for (size_t i = 0; i < size; ++i) {
        s[3 * i] = digits[data[i] >> 4];
        s[3 * i + 1] = digits[data[i] & 0x0F];
    }
    return s;
}

void SimLog::add(std::string line)
{
    if (m_file) {
        std::fprintf(m_file, "%s\n", line.c_str());
        std::fflush(m_file);
    }
    m_lines.push_back(std::move(line));
    // A stream left running for hours must not eat the memory.
    while (m_lines.size() > kMaxLines)
        m_lines.pop_front();
}
