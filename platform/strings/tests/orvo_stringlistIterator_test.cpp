#include "platform/strings/orvo_stringlistIterator.h"

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/strings/orvo_stringlist.h"

namespace {

TEST(OrvoStringlistIterator, WalksEntriesInOrder) {
    const orvo_stringlist list("a,bb,,c", ',');
    orvo_stringlistIterator it = list.begin();
    EXPECT_EQ(it->str(), "a");
    EXPECT_EQ((*++it).str(), "bb");
    const orvo_stringlistIterator before = it++;
    EXPECT_EQ(before->str(), "bb");
    EXPECT_TRUE(it->isEmpty());
    ++it;
    EXPECT_EQ(it->length(), 1);
    EXPECT_TRUE(it != list.end());
    ++it;
    EXPECT_TRUE(it == list.end());
}

TEST(OrvoStringlistIterator, EmptyListHasNoEntries) {
    const orvo_stringlist list;
    EXPECT_TRUE(list.begin() == list.end());
    int visited = 0;
    for (const orvo_string& entry : list) visited += entry.length() + 1;
    EXPECT_EQ(visited, 0);
}

TEST(OrvoStringlistIterator, WorksWithStandardAlgorithms) {
    const orvo_stringlist list("x,y,x", ',');
    EXPECT_EQ(std::distance(list.begin(), list.end()), 3);
    EXPECT_EQ(std::count(list.begin(), list.end(), orvo_string("x")), 2);
    const auto y = std::find(list.begin(), list.end(), orvo_string("y"));
    EXPECT_EQ(std::distance(list.begin(), y), 1);
}

}  // namespace
