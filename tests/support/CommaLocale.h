#pragma once
// A locale whose decimal separator is a comma, as a user's may be (GTK takes the locale from the
// environment at start). The machine may have none installed: one is made with localedef (libc-bin;
// its character maps come with the "locales" package) in a folder of its own. While a CommaLocale
// lives, LC_NUMERIC is that locale; it restores the one before when it goes. A test asserts
// isActive(): a machine that cannot make it fails the test rather than skipping it.

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

class CommaLocale {
public:
    CommaLocale()
        : m_folder(std::filesystem::temp_directory_path() / ("zorbel-comma-locale-" + std::to_string(::getpid())))
        , m_previous(std::setlocale(LC_NUMERIC, nullptr))
    {
        std::filesystem::create_directories(m_folder);
        if (!make())
            return;
        ::setenv("LOCPATH", m_folder.c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, "xx_XX") != nullptr;
        ::unsetenv("LOCPATH");
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_previous.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    CommaLocale(CommaLocale const&) = delete;
    CommaLocale& operator=(CommaLocale const&) = delete;

    bool isActive() const { return m_active; }

private:
    bool make() const
    {
        auto source = m_folder / "comma.src";
        std::ofstream(source) << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
        std::vector<std::string> arguments { "localedef", "-c", "-f", "ANSI_X3.4-1968", "-i", source.string(), (m_folder / "xx_XX").string() };
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        int status = 0;
        ::waitpid(pid, &status, 0); // warnings about the categories left out make it exit 1; the file is made
        return std::filesystem::exists(m_folder / "xx_XX" / "LC_NUMERIC");
    }

    std::filesystem::path m_folder;
    std::string m_previous;
    bool m_active = false;
};

} // namespace testsupport
