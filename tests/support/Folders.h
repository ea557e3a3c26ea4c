// Temporary folders, the current folder for a scope, whole-file reads and writes, and the staged
// installation's folder.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace support {

// The staged installation (VD_STAGE, else the build's stage folder).
std::string StageFolder();

// Links the staged installation's entries of those names ("Object", "Body") into the folder, so that code
// run there reads the staged data; false when one cannot be linked.
bool LinkStageData(const std::string& folder, std::initializer_list<const char*> names);

// The file's bytes, "" when it cannot be read.
std::string ReadFile(const std::string& path);
// The file's lines without their line ends.
std::vector<std::string> ReadLines(const std::string& path);
// Replaces the file with the bytes, making its folders first.
bool WriteFile(const std::string& path, const std::string& bytes);
// Whether anything (a dangling link too) stands at the path.
bool Exists(const std::string& path);

// A fresh folder below the system's temporary folder ("<prefix>-XXXXXX"), removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "vd-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // "" when the folder could not be made.
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    bool Write(const std::string& name, const std::string& bytes) const { return WriteFile(*this / name, bytes); }
    std::string Read(const std::string& name) const { return ReadFile(*this / name); }
    bool Exists(const std::string& name) const { return support::Exists(*this / name); }

private:
    std::string m_path;
};

// Makes the folder the current one for the scope.
class InFolder {
public:
    explicit InFolder(const std::string& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// A fresh folder that is the current one for its life, as the client's own folder is (its error log
// "errlog.txt" lands there).
class WorkFolder : public TempFolder {
public:
    explicit WorkFolder(const std::string& prefix = "vd-test") : TempFolder(prefix), m_in(Path()) {}
    std::string ErrLog() const { return Read("errlog.txt"); }

private:
    InFolder m_in;
};

}  // namespace support
