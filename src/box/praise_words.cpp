/*
 * Builds the fixed word list once and hands out its words in turn, with the position kept by the
 * caller.
 */
#include "box/praise_words.h"

const std::vector<std::string>& PraiseWords() {
    static const std::vector<std::string> words = {"Perfect",  "Awesome",     "Wow",        "Yeah",      "Nice",   "Good",    "Wonderful",
                                                   "Splindid", "Magnificent", "Impressive", "Excellent", "Superb", "Glorious"};
    return words;
}

std::string TakePraiseWord(const std::vector<std::string>& texts, int& index) {
    if (texts.empty()) return {};
    if (index < 0 || index >= static_cast<int>(texts.size())) index = 0;
    std::string word = texts[static_cast<size_t>(index)];
    // With 13 words, index 12 returns "Glorious" and leaves index at 0.
    index = index == static_cast<int>(texts.size()) - 1 ? 0 : index + 1;
    return word;
}
