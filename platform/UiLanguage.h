#pragma once
// The interface language: Japanese for a Japanese system locale, English otherwise.

namespace platform {

bool isJapaneseUi();

// Tests and the language switch of the string tables pin the language here.
enum class UiLanguage { System, English, Japanese };
void setUiLanguage(UiLanguage language);

}  // namespace platform
