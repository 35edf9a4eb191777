#include "services/StateFile.h"

#include "core/Json.h"
#include "core/Log.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace services {

core::Value::Dictionary StateFile::read() const
{
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return {};
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto parsed = core::Json::parse(buffer.str());
    if (!parsed || !parsed->isDictionary()) {
        core::Log::system("Services: " + m_file.string() + " is not a JSON dictionary; starting empty");
        return {};
    }
    return *parsed->dictionary();
}

bool StateFile::write(core::Value::Dictionary const& values) const
{
    auto text = core::Json::serialize(core::Value(values));
    if (!text) {
        core::Log::system("Services: state for " + m_file.string() + " cannot be written as JSON");
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    auto temporary = m_file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << *text << '\n';
        out.flush();
        if (!out) {
            core::Log::system("Services: cannot write " + temporary.string());
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, m_file, error);
    if (error) {
        core::Log::system("Services: cannot replace " + m_file.string() + ": " + error.message());
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace services
