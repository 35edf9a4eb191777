#include "media/MovieFakeBackend.h"

#include "media/MovieHeader.h"

#include <algorithm>

namespace media {

MovieFakeBackend::MovieFakeBackend(std::filesystem::path const& file, std::function<void()> ended, core::RunLoop& loop)
    : MovieFakeBackend(std::nullopt, std::move(ended), loop)
{
    auto header = MovieHeader::readFile(file);
    if (header) {
        m_duration = header->length();
        return;
    }
    // Found out on a later turn, as a real player finds out once it has opened the file.
    m_failure = m_loop.after(core::Duration::zero(), [this, why = header.error()] { reportFailure(why); });
}

MovieFakeBackend::MovieFakeBackend(std::optional<core::Duration> duration, std::function<void()> ended, core::RunLoop& loop)
    : m_loop(loop)
    , m_ended(std::move(ended))
    , m_duration(duration)
{
}

void MovieFakeBackend::play()
{
    if (m_playing)
        return;
    m_playing = true;
    m_resumedAt = m_loop.now();
    if (m_duration) // a movie of unknown length never ends
        m_end = m_loop.after(*m_duration - m_played, [this] { reachEnd(); });
}

void MovieFakeBackend::pause()
{
    if (!m_playing)
        return;
    m_playing = false;
    m_played += m_loop.now() - m_resumedAt;
    m_end.cancel();
}

void MovieFakeBackend::seek(core::Duration time)
{
    m_played = m_duration ? std::min(time, *m_duration) : time;
    if (!m_playing)
        return;
    m_resumedAt = m_loop.now();
    if (m_duration)
        m_end = m_loop.after(*m_duration - m_played, [this] { reachEnd(); });
}

core::Duration MovieFakeBackend::position() const
{
    return m_playing ? m_played + (m_loop.now() - m_resumedAt) : m_played;
}

void MovieFakeBackend::reachEnd()
{
    m_playing = false;
    m_played = {};
    // The callback may destroy this backend: nothing of it is touched after the call.
    auto ended = m_ended;
    if (ended)
        ended();
}

} // namespace media
