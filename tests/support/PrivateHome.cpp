// Linked into every test program: before any test runs, the settings and data folders of the XDG
// base-directory rules point into a temporary folder of this process, so that nothing a test does
// (a store made without a folder of its own, an analytics log) reaches the user's own files. The
// folder goes when the process ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class PrivateHome {
public:
    PrivateHome()
        : m_owner(::getpid())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorbel-test-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort(); // better no test at all than tests writing into the user's home
        m_path = pattern;
        ::setenv("XDG_CONFIG_HOME", (m_path / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_path / "data").c_str(), 1);
    }
    ~PrivateHome()
    {
        // A death test's child leaves through here too; the folder belongs to the parent.
        if (::getpid() != m_owner)
            return;
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }

private:
    pid_t m_owner;
    std::filesystem::path m_path;
};

PrivateHome const privateHome;

} // namespace
