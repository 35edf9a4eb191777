/*
 * Runs one shared sound service per context. Each file is decoded once per name into a cache
 * guarded by m_cacheLock, and every play makes a new player from that cached sound. Effect players
 * are kept in m_soundPlayers until their finish callback, and are found again by their
 * SoundContext token. The four-argument playSoundEffect is the music path: it keeps a single
 * m_musicPlayer and starts it after a delay on the run loop. The mute flags are checked when a
 * sound starts.
 */
#include "catalogue/QMSoundManager.h"

#include "core/Context.h"
#include "media/AudioEngine.h"

#include "catalogue/GameAssetManager.h"
#include "core/Bundle.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <algorithm>
#include <span>

namespace {

// Music plays at half volume; unmuting restores exactly this value.
constexpr float musicVolume = 0.5f;
constexpr core::Duration musicStartDelay = core::seconds(0.5);

} // namespace

QMSoundManager& QMSoundManager::sharedSoundManager()
{
    // Made exactly once even when two threads ask at the same moment. The engine, the catalogue and the
    // loop are made first, so the players and the pending music start go before them.
    return core::Context::current().service<QMSoundManager>([] {
        media::AudioEngine::shared();
        return make(core::Bundle::main(), GameAssetManager::sharedAssetManager(), core::RunLoop::main());
    });
}

std::shared_ptr<QMSoundManager> QMSoundManager::make(std::shared_ptr<core::Bundle const> resources,
    GameAssetManager const& catalogue, core::RunLoop& loop)
{
    // Shared ownership is required: weakAs and shared_from_this are used in delegate callbacks.
    return std::make_shared<QMSoundManager>(std::move(resources), catalogue, loop);
}

QMSoundManager::QMSoundManager(std::shared_ptr<core::Bundle const> resources, GameAssetManager const& catalogue,
    core::RunLoop& loop)
    : m_resources(std::move(resources))
    , m_catalogue(catalogue)
    , m_loop(loop)
{
}

// --- Effects ---

void QMSoundManager::playSoundEffect(std::string const& name)
{
    playSoundEffect(name, false, SoundContext {});
}

void QMSoundManager::playSoundEffect(std::string const& name, SoundContext context)
{
    playSoundEffect(name, false, context);
}

void QMSoundManager::playSoundEffect(std::string const& name, bool loop, SoundContext context)
{
    auto made = makePlayer(name, loop, context);
    // A sound that cannot be made is dropped here; any log line comes from the loading.
    if (!made)
        return;
    auto player = *made;
    // Even while effects are muted the player is made, which also fills the decode cache, and is
    // then discarded unplayed.
    player->setDelegate(weakAs<QMSoundManager>());
    if (soundEffectsMuted())
        return;
    // The player is listed before it plays, so that audioPlayerDidFinishPlaying can find it and
    // remove it.
    m_soundPlayers.push_back(player);
    player->play();
}

void QMSoundManager::playRandomSoundEffectForCategory(std::string_view category)
{
    // The effect gets the empty token, so only that token's calls can pause or stop it.
    if (auto name = m_catalogue.randomSoundEffectForCategory(category))
        playSoundEffect(*name);
}

void QMSoundManager::pauseSoundEffect(SoundContext context)
{
    // The loop runs over a copy, so a callback that edits m_soundPlayers during the loop cannot
    // invalidate it.
    for (auto const& player : std::vector(m_soundPlayers)) {
        if (player->context() == context)
            player->pause();
    }
}

bool QMSoundManager::resumeSoundEffect(SoundContext context)
{
    bool any = false;
    for (auto const& player : std::vector(m_soundPlayers)) {
        if (player->context() == context) {
            player->play();
            any = true;
        }
    }
    // True when any player matched, even one that was already playing.
    return any;
}

bool QMSoundManager::isPlayingSoundEffectWithContext(SoundContext context) const
{
    // A paused player does not count as playing.
    return std::any_of(m_soundPlayers.begin(), m_soundPlayers.end(),
        [&](auto const& player) { return player->context() == context && player->isPlaying(); });
}

void QMSoundManager::stopSoundEffect(SoundContext context)
{
    // When the music has this token, only the music is stopped; effects with the same token keep
    // playing.
    if (m_musicPlayer && m_musicPlayer->context() == context) {
        // The pending delayed start is cancelled, or it would play the track again after this
        // stop.
        m_musicStart.cancel();
        m_musicPlayer->stop();
        return;
    }
    std::vector<std::shared_ptr<QMAudioPlayer>> stopped;
    // Players are removed first and stopped afterwards, so callbacks raised by stop see a list
    // without them.
    std::erase_if(m_soundPlayers, [&](auto const& player) {
        if (player->context() != context)
            return false;
        stopped.push_back(player);
        return true;
    });
    for (auto const& player : stopped)
        player->stop();
}

// --- Music ---

void QMSoundManager::playSoundEffect(std::string const& name, bool loop, SoundContext context, bool /*radio*/)
{
    // The old track is stopped before the new one is made, so two tracks never overlap; muting
    // skips only the new start.
    m_musicStart.cancel();
    if (auto old = std::exchange(m_musicPlayer, nullptr))
        old->stop();
    auto made = makePlayer(name, loop, context);
    if (!made || backgroundMusicMuted())
        return; // unmuting later does not start it
    m_musicPlayer = *made;
    m_musicPlayer->setVolume(musicVolume);
    // The job holds the player weakly, so a player replaced before the delay ends is not kept
    // alive or started.
    m_musicStart = m_loop.after(musicStartDelay, [player = std::weak_ptr(m_musicPlayer)] {
        if (auto strong = player.lock())
            strong->play();
    });
}

void QMSoundManager::pauseBackgroundMusic()
{
    if (m_musicPlayer)
        m_musicPlayer->pause();
}

void QMSoundManager::stopBackgroundMusic()
{
    m_musicStart.cancel();
    if (m_musicPlayer)
        m_musicPlayer->stop();
}

void QMSoundManager::setBackgroundMusicMuted(bool muted)
{
    // The flag takes effect at the next music start; the current player is only changed in volume.
    m_backgroundMusicMuted = muted;
    // The start-up job calls this on its own thread; players are main-thread objects.
    m_loop.post([weak = weakAs<QMSoundManager>(), muted] {
        if (auto self = weak.lock(); self && self->m_musicPlayer)
            self->m_musicPlayer->setVolume(muted ? 0.0f : musicVolume);
    });
}

// --- Preloading and data ---

void QMSoundManager::preloadSoundEffect(std::string const& name)
{
    if (auto made = makePlayer(name, false, SoundContext {}))
        (*made)->prepareToPlay();
}

void QMSoundManager::preloadAllSoundEffects()
{
    for (auto const& name : m_catalogue.allSoundEffects())
        preloadSoundEffect(name);
}

std::optional<media::DecodedSound::Result> QMSoundManager::soundEffectWithFilename(std::string const& name)
{
    // An empty name answers nothing and writes no log line.
    if (name.empty())
        return std::nullopt;
    {
        std::lock_guard lock(m_cacheLock);
        // Decode failures are cached as well, so a file that failed to decode returns the same
        // error without being read again.
        if (auto found = m_soundEffects.find(name); found != m_soundEffects.end())
            return found->second;
    }
    // Read and decode outside the lock; the exact name, extension included, inside the resources only.
    // Only the decoded sound is kept: the file's bytes go when this returns.
    if (!m_resources)
        return std::nullopt;
    auto contents = m_resources->readFile(name);
    // A read failure is not cached, so each later attempt reads the file again and logs again.
    if (!contents) {
        core::Log::system("Sound " + name + " is not played: " + contents.error());
        return std::nullopt;
    }
    auto decoded = media::DecodedSound::decodeUncached(
        std::span(reinterpret_cast<std::uint8_t const*>(contents->data()), contents->size()));
    std::lock_guard lock(m_cacheLock);
    // When another thread decoded the same file meanwhile, its answer stays: one sound per name.
    return m_soundEffects.try_emplace(name, std::move(decoded)).first->second;
}

QMAudioPlayer::MakeResult QMSoundManager::makePlayer(std::string const& name, bool loop, SoundContext context)
{
    auto sound = soundEffectWithFilename(name);
    // A missing sound becomes an error here without a log line of its own.
    if (!sound)
        return core::Error { name + ": no sound data" };
    if (!*sound) {
        core::Log::system("Sound " + name + ": " + sound->error() + "; it is not played");
        return core::Error { name + ": " + sound->error() };
    }
    auto player = QMAudioPlayer::make(**sound, name);
    // The volume comes from "sfx.volume.<name>", or 1.0 when there is none; music then overrides
    // it with musicVolume.
    player->setVolume(float(m_catalogue.volumeForSoundEffect(name)));
    player->setContext(context);
    // A looping sound gets -1, a single play 0.
    player->setNumberOfLoops(loop ? -1 : 0);
    return player;
}

void QMSoundManager::audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool)
{
    // Keeps the manager alive until this call returns.
    auto protector = shared_from_this();
    // Players are matched by address; the music player is never in this list, so its finishing
    // changes nothing here.
    std::erase_if(m_soundPlayers, [&](auto const& kept) { return kept.get() == &player; });
}
