/*
 * Checks the AI exception kinds, the card list type and the global state shared by AI calls.
 * Exceptions are built directly and read back through their fields or a base type. The state test
 * fills the globals by hand, calls reset_ai_state() and looks at what is left.
 */
#include "core/ai/errors.h"

#include <gtest/gtest.h>

#include "core/ai/settings.h"

namespace korvane {
namespace {

TEST(AIErrors, CarryMessageDetailAndTheirOwnFields) {
  try {
    throw GeminiBusy(std::string(BUSY_MESSAGE), "Gemini : 503 UNAVAILABLE", 20.0);
  } catch (const AIError& e) {  // every kind is caught as an AIError, and as a korvane::Error
    EXPECT_EQ(std::string(e.what()), BUSY_MESSAGE);
    EXPECT_EQ(e.message(), BUSY_MESSAGE);
    EXPECT_EQ(e.detail, "Gemini : 503 UNAVAILABLE");
    EXPECT_EQ(e.retry_after, 20.0);
    EXPECT_NE(dynamic_cast<const GeminiBusy*>(&e), nullptr);
  }
  // The third argument is reset_at here, not retry_after as for GeminiBusy, so retry_after stays
  // empty.
  const DayQuota day(std::string(BUSY_DAY), "quota", 1767657600.0);
  EXPECT_FALSE(day.retry_after);
  EXPECT_EQ(day.reset_at, 1767657600.0);

  const AIPaused paused;
  EXPECT_EQ(paused.reason, "busy");
  EXPECT_FALSE(paused.resume_at);
  EXPECT_EQ(paused.message(), "");
  const AIPaused stopped("Arrêt demandé", "", "stopped", 5.0);
  EXPECT_EQ(stopped.reason, "stopped");
  EXPECT_EQ(stopped.resume_at, 5.0);

  // Binding the temporary to a const reference keeps it alive until the test ends, so what() reads
  // a live object.
  const Error& base = AIAuthError(std::string(KEY_MESSAGE));
  EXPECT_EQ(std::string(base.what()), KEY_MESSAGE);
}

TEST(CardBatch, IsAListWithTwoAttributes) {
  CardBatch batch{{{"q", "Q1"}}, {{"q", "Q2"}}};
  EXPECT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[1]["q"], "Q2");
  EXPECT_EQ(batch.missing, 0);
  batch.missing = 3;
  batch.providers["gemini"] = 2;
  EXPECT_EQ(batch.providers.at("gemini"), 2);
}

TEST(AIState, ResetForgetsPacesButKeepsModels) {
  _pace_next["gemini:k:m"] = 1.0;
  _pace_gap["gemini:k:m"] = 6.5;
  _cool["groq"] = {60, "busy", std::nullopt};
  _gone.insert("old-model");
  _streak["groq"] = 2;
  _gemini_extra = "gemini-x-flash";
  // This model and the list below must outlive the reset, unlike the paces, rests and extra model
  // set above.
  _gemini_ok_model = "gemini-2.5-flash";
  _compat_models["groq"] = {"llama"};
  reset_ai_state();
  EXPECT_TRUE(_pace_next.empty() && _pace_gap.empty() && _cool.empty() && _gone.empty() && _streak.empty());
  EXPECT_FALSE(_gemini_extra);
  EXPECT_EQ(_gemini_ok_model, "gemini-2.5-flash");
  EXPECT_EQ(_compat_models.size(), 1u);
}

}  // namespace
}  // namespace korvane
