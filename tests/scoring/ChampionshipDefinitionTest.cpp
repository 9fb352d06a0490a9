// Captions of a championship's pre-score and round columns and the weights its definition stores.
#include "scoring/ChampionshipDefinition.h"

#include <gtest/gtest.h>

using namespace ChampionshipDefinition;

// The number in front appears only when there are two pre-scores, while a round always has its
// own. Factors are written with a decimal comma, without trailing zeros or a thousands separator.
TEST(ChampionshipDefinition, CaptionsNameTheFactorOnlyWhenItIsNotOne)
{
    const struct {
        QString caption, expected;
    } cases[] = {
        {VornoteCaption(1, 1, 1), QStringLiteral("Vornote")},
        {VornoteCaption(1, 1, 2), QStringLiteral("Vornote (Faktor 2)")},
        {VornoteCaption(1, 2, 1), QStringLiteral("1. Vornote")},
        {VornoteCaption(1, 2, 0.5), QStringLiteral("1. Vornote (Faktor 0,5)")},
        {VornoteCaption(2, 2, 1), QStringLiteral("2. Vornote")},
        {VornoteCaption(2, 2, 1.25), QStringLiteral("2. Vornote (Faktor 1,25)")},
        {UmlaufCaption(3, 1), QStringLiteral("3. Umlauf")},
        {UmlaufCaption(4, 1000), QStringLiteral("4. Umlauf (Faktor 1000)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.caption, c.expected);
}

// The arguments are position, number counted and weight: position 3 of 2 is stored as 0. Taking
// such a column back into the count turns the 0 into 1, since it would otherwise go on weighing
// nothing; other weights are kept.
TEST(ChampionshipDefinition, WhatTheChampionshipDoesNotCountWeighsNothing)
{
    EXPECT_DOUBLE_EQ(GespeichertesGewicht(2, 2, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(GespeichertesGewicht(3, 2, 1.5), 0.0);
    EXPECT_DOUBLE_EQ(GespeichertesGewicht(1, 0, 1), 0.0);
    EXPECT_DOUBLE_EQ(GewichtWiederAufgenommen(0), 1.0);
    EXPECT_DOUBLE_EQ(GewichtWiederAufgenommen(2), 2.0);
}
