/*
 * Appends breadcrumbs, dropping the oldest while more than kCapacity are held.
 */
#include "services/CrashLog.h"

namespace services {

void CrashLog::log(std::string_view line)
{
    m_lines.emplace_back(line);
    while (m_lines.size() > kCapacity)
        m_lines.pop_front();
}

} // namespace services
