#include "Zones/CZoneCollection.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The command table as the console and touch-screen files rely on it, group
// by group: kind, zone type, zone name, flags, then (action, code) pairs.
struct CommandGroup {
    int kind;
    int zoneType;
    const wchar_t* zoneName;
    int flags;
    std::vector<std::pair<int, int>> commands;
};

const std::vector<CommandGroup>& expectedCommandGroups()
{
    static const std::vector<CommandGroup> groups = {
    {0, 6, nullptr, 0, {{187, 2}}},
    {0, 8, nullptr, 0, {{28, 0}, {29, 3}, {30, 4}, {31, 1}, {32, 2}, {33, 6}, {34, 7}, {71, 8}, {238, 9}, {247, 13}, {248, 15}, {249, 16}, {250, 17}, {251, 18}, {252, 19}, {260, 5}, {309, 20}, {310, 21}, {338, 14}, {373, 10}, {374, 11}, {375, 12}, {376, 22}, {377, 23}, {378, 24}}},
    {0, 10, nullptr, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16}, {20, 18}, {21, 19}, {22, 20}}},
    {0, 10, nullptr, 0, {{394, 21}}},
    {0, 11, nullptr, 1, {{224, 7}, {225, 8}, {226, 11}, {275, 12}, {276, 13}, {277, 14}, {328, 9}, {329, 10}, {330, 15}}},
    {0, 11, nullptr, 0, {{114, 2}, {115, 3}, {116, 4}, {119, 5}, {120, 6}}},
    {0, 12, nullptr, 1, {{221, 7}, {222, 8}, {223, 11}}},
    {0, 12, nullptr, 0, {{112, 0}, {113, 1}, {117, 5}, {118, 6}}},
    {0, 15, nullptr, 1, {{55, 0}, {56, 1}, {57, 2}, {58, 3}, {59, 4}, {266, 5}}},
    {0, 16, nullptr, 0, {{35, 2}, {36, 0}, {37, 1}, {38, 36}, {39, 17}, {40, 8}, {41, 9}, {42, 3}, {43, 10}, {44, 4}, {45, 5}, {46, 11}, {47, 12}, {48, 13}, {49, 14}, {50, 15}, {51, 16}, {52, 18}, {53, 19}, {54, 20}, {230, 21}, {231, 22}, {232, 23}, {233, 24}, {234, 25}, {235, 26}, {280, 27}, {281, 28}, {282, 29}, {283, 30}, {284, 31}, {285, 32}, {286, 33}, {287, 34}, {288, 35}}},
    {0, 17, nullptr, 1, {{60, 0}, {61, 1}, {62, 2}, {63, 3}, {227, 4}, {241, 5}, {242, 6}, {253, 7}}},
    {0, 18, nullptr, 1, {{81, 0}, {82, 1}, {83, 2}, {84, 3}, {148, 4}, {149, 5}}},
    {0, 19, nullptr, 0, {{72, 4}, {73, 0}, {74, 1}, {75, 2}, {76, 3}, {229, 5}, {264, 6}, {265, 7}, {270, 8}}},
    {0, 23, nullptr, 0, {{94, 0}, {95, 1}, {96, 2}, {97, 7}, {98, 8}, {99, 9}, {100, 10}, {101, 3}, {102, 4}, {103, 11}, {104, 16}, {105, 17}, {106, 18}, {107, 19}, {108, 20}, {109, 21}, {110, 12}, {111, 13}, {258, 5}, {259, 6}}},
    {0, 24, nullptr, 0, {{64, 0}, {65, 1}, {66, 2}, {67, 3}, {68, 4}, {69, 5}, {70, 6}, {254, 7}, {255, 8}, {256, 9}, {257, 10}, {263, 11}, {269, 12}, {340, 13}, {341, 14}, {342, 15}}},
    {0, 25, nullptr, 0, {{87, 0}, {88, 1}, {89, 2}, {228, 3}}},
    {0, 29, nullptr, 0, {{278, 0}, {279, 1}}},
    {0, 35, nullptr, 0, {{301, 0}, {302, 1}, {303, 2}, {304, 3}, {305, 4}, {306, 5}, {307, 6}, {308, 7}, {311, 8}, {336, 9}, {337, 10}, {339, 11}, {346, 12}, {347, 13}, {348, 14}, {349, 15}, {350, 16}, {351, 17}, {352, 18}, {353, 19}, {354, 20}, {355, 21}}},
    {0, 36, nullptr, 1, {{141, 0}}},
    {0, 37, nullptr, 1, {{23, 0}, {24, 1}, {25, 2}}},
    {0, 37, nullptr, 0, {{243, 3}, {244, 4}, {245, 5}, {246, 6}, {261, 7}, {262, 8}}},
    {0, 39, nullptr, 1, {{17, 0}, {18, 1}, {19, 2}}},
    {0, 43, nullptr, 0, {{77, 2}, {80, 3}, {208, 5}, {209, 6}, {210, 7}, {211, 8}, {212, 9}, {213, 10}, {214, 11}, {215, 12}, {216, 13}, {217, 14}, {218, 15}, {219, 16}, {220, 4}}},
    {0, 44, nullptr, 1, {{345, 0}}},
    {0, 47, nullptr, 1, {{356, 0}, {357, 1}}},
    {0, 48, nullptr, 1, {{370, 0}}},
    {0, 51, nullptr, 0, {{26, 0}, {27, 1}}},
    {1, -1, L"PersistE", 0, {{78, 0}, {79, 1}}},
    {1, -1, L"MapE", 0, {{85, 0}, {86, 1}}},
    {1, -1, L"Optimization Freq", 0, {{90, 0}, {91, 1}}},
    {1, -1, L"Optimization Color Mode", 0, {{92, 0}, {93, 1}}},
    {1, -1, L"Median", 0, {{121, 0}, {122, 1}}},
    {1, -1, L"Ensemble Length", 0, {{123, 0}, {124, 1}}},
    {1, -1, L"Gain", 0, {{125, 0}, {126, 1}}},
    {1, -1, L"GainC", 0, {{127, 0}, {128, 1}}},
    {1, -1, L"GainD", 0, {{129, 0}, {130, 1}}},
    {1, -1, L"Dyn", 0, {{131, 0}, {132, 1}}},
    {1, -1, L"Reject", 0, {{133, 0}, {134, 1}}},
    {1, -1, L"Edge", 0, {{135, 0}, {136, 1}}},
    {1, -1, L"Sweep", 0, {{137, 0}, {138, 1}}},
    {1, -1, L"Scroll", 0, {{139, 0}, {140, 1}}},
    {1, -1, L"Power", 0, {{142, 0}, {143, 1}}},
    {1, -1, L"Audio", 0, {{144, 0}, {145, 1}}},
    {1, -1, L"Active", 0, {{147, 0}}},
    {1, -1, L"Opacity", 0, {{150, 0}, {151, 1}}},
    {1, -1, L"Optimization FrRate", 0, {{152, 0}, {153, 1}, {154, 0}, {155, 1}}},
    {1, -1, L"SoS", 0, {{156, 0}, {157, 1}, {158, 2}}},
    {1, -1, L"MapCurve", 0, {{159, 0}, {160, 1}, {161, 2}, {162, 3}, {163, 4}, {164, 5}, {165, 6}, {166, 7}, {167, 8}, {168, 9}, {169, 10}, {170, 11}}},
    {1, -1, L"MapCurveS", 0, {{171, 0}, {172, 1}, {173, 2}, {174, 3}, {175, 4}, {176, 5}, {177, 6}, {178, 7}, {179, 8}, {180, 9}, {181, 10}, {182, 11}}},
    {1, -1, L"Optimization Map", 0, {{183, 0}, {184, 1}}},
    {1, -1, L"Optimization Spectral Map", 0, {{185, 0}, {186, 1}}},
    {1, -1, L"Color Map", 0, {{188, 0}, {189, 1}}},
    {1, -1, L"Persist", 0, {{190, 0}, {191, 1}}},
    {1, -1, L"PersistC", 0, {{192, 0}, {193, 1}}},
    {1, -1, L"SoftC", 0, {{194, 0}, {195, 1}}},
    {1, -1, L"Chroma", 0, {{196, 0}, {197, 1}}},
    {1, -1, L"ChromaD", 0, {{198, 0}, {199, 1}}},
    {1, -1, L"Optimization MRU", 0, {{200, 0}, {201, 1}}},
    {1, -1, L"FOV", 0, {{202, 0}, {203, 1}}},
    {1, -1, L"ChromaM", 0, {{204, 0}, {205, 1}}},
    {1, -1, L"Optimization M Map", 0, {{206, 0}, {207, 1}}},
    {1, -1, L"Quality", 0, {{236, 1}, {237, 0}}},
    {1, -1, L"Optimization Elasto", 0, {{239, 0}, {240, 1}}},
    {1, -1, L"Ensemble", 0, {{267, 0}, {268, 1}}},
    {1, -1, L"Comp", 0, {{271, 0}, {272, 1}}},
    {1, -1, L"Optimization Comp", 0, {{273, 0}, {274, 1}}},
    {1, -1, L"Spectral TDI", 0, {{290, 0}}},
    {1, -1, L"Sens", 0, {{295, 0}, {296, 1}}},
    {1, -1, L"Res", 0, {{297, 0}, {298, 1}}},
    {1, -1, L"FrRate", 0, {{299, 0}, {300, 1}}},
    {1, -1, L"Tx Apt Max", 0, {{312, 0}, {313, 1}}},
    {1, -1, L"Rx Apt Max", 0, {{314, 0}, {315, 1}}},
    {1, -1, L"Rx Apt Max 2", 0, {{316, 0}, {317, 1}}},
    {1, -1, L"Rx Win ID", 0, {{318, 0}, {319, 1}}},
    {1, -1, L"Rx Win ID 2", 0, {{320, 0}, {321, 1}}},
    {1, -1, L"Accum Send", 0, {{322, 0}, {323, 1}}},
    {1, -1, L"Accum B", 0, {{324, 0}, {325, 1}}},
    {1, -1, L"Use Second Rx Curve", 0, {{326, 0}, {327, 1}}},
    {1, -1, L"Receive", 0, {{331, 0}, {332, 1}}},
    {1, -1, L"TD Zero", 0, {{333, 0}, {334, 1}}},
    {1, -1, L"Motor Center Dec", 0, {{343, 1}}},
    {1, -1, L"Motor Center Inc", 0, {{344, 0}}},
    {1, -1, L"Dize FPV", 0, {{358, 1}, {359, 0}}},
    {1, -1, L"Dize Deg Per Step", 0, {{360, 1}, {361, 0}}},
    {1, -1, L"Dize Degrees", 0, {{362, 1}, {363, 0}}},
    {1, -1, L"OA Focus Depth", 0, {{365, 0}, {364, 1}}},
    {1, -1, L"OA Focus Height", 0, {{367, 0}, {366, 1}}},
    {1, -1, L"OA Gain", 0, {{369, 0}, {368, 1}}},
    {1, -1, L"Brilvo Side", 0, {{371, 0}, {372, 1}}},
    {1, -1, L"Con MIP", 0, {{380, 0}, {379, 1}}},
    {1, -1, L"Con Gain", 0, {{382, 0}, {381, 1}}},
    {1, -1, L"FX Power", 0, {{384, 0}, {383, 1}}},
    {1, -1, L"FX Burst", 0, {{386, 0}, {385, 1}}},
    {1, -1, L"FX Delay", 0, {{388, 0}, {387, 1}}},
    {1, -1, L"FX Period", 0, {{390, 0}, {389, 1}}},
    {1, -1, L"FX Cycles", 0, {{392, 0}, {391, 1}}},
    {1, -1, L"Biplane", 0, {{395, 0}}},
    {1, -1, L"Dize Data Type", 0, {{396, 1}, {397, 0}}},
    {2, -1, nullptr, 0, {{289, 0}, {291, 0}, {292, 0}, {293, 0}, {294, 0}, {335, 0}, {393, 0}}},
    };
    return groups;
}

} // namespace

TEST(ZoneCommandTable, HoldsOneRowPerZoneActionButSpectrumOptimize)
{
    ASSERT_EQ(CZoneCollection::g_zoneCommandCount, 397);
    std::set<int> actions;
    for (int row = 0; row < CZoneCollection::g_zoneCommandCount; ++row)
        actions.insert(CZoneCollection::g_zoneCommandList[row].action);
    EXPECT_EQ(actions.size(), 397u);
    EXPECT_EQ(actions.count(146), 0u);
    EXPECT_EQ(*actions.begin(), 0);
    EXPECT_EQ(*actions.rbegin(), 397);

    const ZoneCommandEntry& closing = CZoneCollection::g_zoneCommandList[CZoneCollection::g_zoneCommandCount];
    EXPECT_EQ(closing.action, 398);
    EXPECT_EQ(closing.code, 0);
    EXPECT_EQ(closing.kind, 0);
    EXPECT_EQ(closing.zoneType, -1);
    EXPECT_EQ(closing.zoneName, nullptr);
    EXPECT_EQ(closing.flags, 0);
}

TEST(ZoneCommandTable, EveryRowReachesWhatTheCommandListSays)
{
    std::map<int, const ZoneCommandEntry*> rows;
    for (int row = 0; row < CZoneCollection::g_zoneCommandCount; ++row)
        rows[CZoneCollection::g_zoneCommandList[row].action] = &CZoneCollection::g_zoneCommandList[row];
    std::size_t checked = 0;
    for (const CommandGroup& group : expectedCommandGroups())
        for (const auto& [action, code] : group.commands) {
            SCOPED_TRACE(action);
            const auto found = rows.find(action);
            ASSERT_NE(found, rows.end());
            const ZoneCommandEntry& row = *found->second;
            EXPECT_EQ(row.code, code);
            EXPECT_EQ(row.kind, group.kind);
            EXPECT_EQ(row.zoneType, group.zoneType);
            EXPECT_EQ(row.flags, group.flags);
            if (group.zoneName) {
                ASSERT_NE(row.zoneName, nullptr);
                EXPECT_EQ(std::wstring(row.zoneName), group.zoneName);
            } else {
                EXPECT_EQ(row.zoneName, nullptr);
            }
            ++checked;
        }
    EXPECT_EQ(checked, rows.size());
}
