#pragma once
// A scripted search-ads service for the kit's tests: it answers each request with the next scripted
// answer ("not available" code 2 when the script has run out), from a thread of its own as the real
// service may, after the request call has returned, and records the run-loop time of every request.

#include "KeluBrimble/KDSearchAdsClient.h"

#include "core/RunLoop.h"

#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace analyticstest {

class ScriptedSearchAds final : public KDSearchAdsClient {
public:
    explicit ScriptedSearchAds(core::RunLoop& loop) : m_loop(loop) {}

    static Answer details(core::Value::Dictionary details) { return { std::move(details), std::nullopt }; }
    static Answer error(std::int64_t code) { return { std::nullopt, code }; }

    void script(std::initializer_list<Answer> answers) { m_answers.insert(m_answers.end(), answers); }
    void setOffersAttributionDetails(bool offers) { m_offers = offers; }
    std::vector<core::TimePoint> const& requestTimes() const { return m_requestTimes; }

    bool offersAttributionDetails() const override { return m_offers; }
    void requestAttributionDetails(Completion completion) override
    {
        m_requestTimes.push_back(m_loop.now());
        Answer answer = error(2);
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        // The answer comes from another thread after this call has returned: the thread waits until the
        // loop's next turn lets it go, and that turn waits for it, so the answer is in the main queue
        // when the turn ends.
        auto answering = std::make_shared<Answering>();
        answering->thread = std::thread([gate = answering->gate.get_future(), completion = std::move(completion), answer]() mutable {
            gate.wait();
            completion(answer);
        });
        m_loop.post([answering] { answering->finish(); });
    }

private:
    struct Answering {
        std::promise<void> gate;
        std::thread thread;
        bool released = false;
        void finish()
        {
            if (!released)
                gate.set_value();
            released = true;
            if (thread.joinable())
                thread.join();
        }
        ~Answering() { finish(); }
    };

    core::RunLoop& m_loop;
    std::deque<Answer> m_answers;
    std::vector<core::TimePoint> m_requestTimes;
    bool m_offers = true;
};

} // namespace analyticstest
