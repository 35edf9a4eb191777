/*
 * Gives each audio event kind its trace name; a value outside the enumeration gives "?".
 */
#include "media/AudioEvent.h"

namespace media {

char const* toString(AudioEventKind kind)
{
    switch (kind) {
    case AudioEventKind::Play: return "play";
    case AudioEventKind::Pause: return "pause";
    case AudioEventKind::Resume: return "resume";
    case AudioEventKind::Stop: return "stop";
    case AudioEventKind::Finish: return "finish";
    }
    return "?";
}

} // namespace media
