#include "host/web/login_gate.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(LoginGate, ARightPasswordGivesASessionTheCookieThenShows) {
    login_gate gate("open sesame", "orvo_session_80", 60s);
    const auto now = std::chrono::steady_clock::time_point{} + 1h;
    EXPECT_EQ(gate.attempt("192.0.2.7", "password=open+sesam", now).result,
              login_gate::outcome::wrong);
    const login_gate::attempt_result right = gate.attempt("192.0.2.7", "password=open+sesame", now);
    ASSERT_EQ(right.result, login_gate::outcome::accepted);
    EXPECT_TRUE(gate.admits("x=1; orvo_session_80=" + right.session));
    EXPECT_FALSE(gate.admits("orvo_session_81=" + right.session));
    EXPECT_FALSE(gate.admits("orvo_session_80="));
    EXPECT_FALSE(gate.admits(""));
    // Only so many sessions are kept: the oldest goes first.
    for (size_t more = 0; more < login_gate::kMaxSessions; ++more) {
        gate.attempt("192.0.2.7", "password=open+sesame", now);
    }
    EXPECT_FALSE(gate.admits("orvo_session_80=" + right.session));
}

TEST(LoginGate, AnAddressWithTooManyWrongPasswordsWaitsBeforeEachNextTry) {
    login_gate gate("right", "c", 60s);
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    for (int attempt = 0; attempt < login_gate::kFreeAttempts; ++attempt) {
        EXPECT_EQ(gate.attempt("192.0.2.7", "password=wrong", now).result,
                  login_gate::outcome::wrong);
    }
    EXPECT_EQ(gate.attempt("192.0.2.7", "password=right", now + 59s).result,
              login_gate::outcome::locked);
    // Another address is not held up by this one.
    EXPECT_EQ(gate.attempt("192.0.2.8", "password=right", now).result,
              login_gate::outcome::accepted);
    now += 60s;
    EXPECT_EQ(gate.attempt("192.0.2.7", "password=wrong", now).result, login_gate::outcome::wrong);
    EXPECT_EQ(gate.attempt("192.0.2.7", "password=right", now + 1s).result,
              login_gate::outcome::locked);
    EXPECT_EQ(gate.attempt("192.0.2.7", "password=right", now + 60s).result,
              login_gate::outcome::accepted);
    // A right one starts the count again.
    EXPECT_EQ(gate.attempt("192.0.2.7", "password=wrong", now + 60s).result,
              login_gate::outcome::wrong);
    EXPECT_EQ(gate.attempt("192.0.2.7", "password=right", now + 60s).result,
              login_gate::outcome::accepted);
}

}  // namespace
