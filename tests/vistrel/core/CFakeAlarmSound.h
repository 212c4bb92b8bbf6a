// Alarm sound players of the tests: each records what it was asked to do;
// a sound "plays" until the test ends it.
#pragma once

#include "core/IAlarmSound.h"

#include <QString>
#include <QStringList>

#include <memory>

// Hands the code under test a factory whose players make no sound and only count calls. The board
// and each player share one Sound record, so a test can read the counts even after the player is
// destroyed, and can end the playing itself. The factory's function keeps a pointer to the board,
// so the board must outlive its last call.
class CFakeSoundBoard
{
public:
    struct Sound
    {
        QString path;
        int plays = 0;
        int stops = 0;
        bool playing = false;
    };

    IAlarmSound::Factory factory()
    {
        return [this](const QString &path) -> std::unique_ptr<IAlarmSound> {
            auto sound = std::make_shared<Sound>();
            sound->path = path;
            m_sounds.append(sound);
            return std::make_unique<Player>(sound);
        };
    }

    // Players made, in order.
    const QList<std::shared_ptr<Sound>> &sounds() const { return m_sounds; }
    // Matches the end of the path and gives the first player made for it, or null when none fits.
    std::shared_ptr<Sound> byFile(const QString &fileName) const
    {
        for (const std::shared_ptr<Sound> &sound : m_sounds) {
            if (sound->path.endsWith(fileName))
                return sound;
        }
        return nullptr;
    }
    int totalPlays() const
    {
        int plays = 0;
        for (const std::shared_ptr<Sound> &sound : m_sounds)
            plays += sound->plays;
        return plays;
    }
    // Ends the playing without counting a stop, so stops holds just the calls of Player::stop().
    void finishAll()
    {
        for (const std::shared_ptr<Sound> &sound : m_sounds)
            sound->playing = false;
    }

private:
    class Player : public IAlarmSound
    {
    public:
        explicit Player(std::shared_ptr<Sound> sound)
            : m_sound(std::move(sound))
        { }
        bool isFinished() const override { return !m_sound->playing; }
        void play() override
        {
            ++m_sound->plays;
            m_sound->playing = true;
        }
        void stop() override
        {
            ++m_sound->stops;
            m_sound->playing = false;
        }

    private:
        std::shared_ptr<Sound> m_sound;
    };

    QList<std::shared_ptr<Sound>> m_sounds;
};
