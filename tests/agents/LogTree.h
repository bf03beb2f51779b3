#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

namespace quillpane {

// A throw-away folder of agent logs for one test.
class LogTree
{
public:
    std::string root() const { return m_dir.path().toStdString(); }
    std::string path(const std::string &relative) const { return root() + "/" + relative; }

    void write(const std::string &relative, const std::string &bytes) const { put(relative, bytes, std::ios::trunc); }
    void append(const std::string &relative, const std::string &bytes) const { put(relative, bytes, std::ios::app); }
    // Writes a new file and renames it over the old one, as editors and log rotation do.
    void replace(const std::string &relative, const std::string &bytes) const
    {
        write(relative + ".new", bytes);
        std::filesystem::rename(path(relative + ".new"), path(relative));
    }

private:
    void put(const std::string &relative, const std::string &bytes, std::ios::openmode mode) const
    {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | mode);
        out << bytes;
    }

    QTemporaryDir m_dir;
};

} // namespace quillpane
