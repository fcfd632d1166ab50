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

void SimLog::setCapacity(size_t lines)
{
    m_capacity = lines;
    while (m_lines.size() > m_capacity)
        m_lines.pop_front();
}

void SimLog::frame(char direction, const std::vector<uint8_t> &bytes)
{
    if (m_capacity == 0 && !m_file)
        return;
    // One line written in place, into the oldest line's buffer once the log
    // is full: a live stream logs some 300 frames a second.
    std::string line;
    if (!m_lines.empty() && m_lines.size() >= m_capacity) {
        line = std::move(m_lines.front());
        m_lines.pop_front();
    }
    line.assign(1, direction);
    line += ' ';
    appendHex(line, bytes.data(), bytes.size());
    add(std::move(line));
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
    std::string s;
    appendHex(s, data, size);
    return s;
}

void SimLog::appendHex(std::string &to, const uint8_t *data, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    // Sized once and written in place: every frame of a live stream passes here.
    const size_t start = to.size();
    to.resize(start + (size ? size * 3 - 1 : 0), ' ');
    char *s = &to[start];
    for (size_t i = 0; i < size; ++i) {
        s[3 * i] = digits[data[i] >> 4];
        s[3 * i + 1] = digits[data[i] & 0x0F];
    }
}

void SimLog::add(std::string line)
{
    if (m_file) {
        std::fprintf(m_file, "%s\n", line.c_str());
        std::fflush(m_file);
    }
    m_lines.push_back(std::move(line));
    // A stream left running for hours must not eat the memory.
    while (m_lines.size() > m_capacity)
        m_lines.pop_front();
}
