/*
 * Plays bouts of randomly picked moves and checks that one seed gives exactly the same fight
 * twice, while another seed gives a different one. Each bout starts from a new physics world and
 * new fighters, and adds both fighters' position, health and move to a digest every frame, so a
 * difference that later evens out still shows.
 */
#include "Fighter/FighterBody.h"
#include "Fighter/FighterFixture.h"
#include "engine/physics/PhysWorld.h"
#include "game/World.h"
#include "platform/sys/Sys.h"

#include <cstdio>
#include <cstring>

namespace {

struct BoutResult {
    Digest digest;
    float position[2][3] = {};
    float health[2] = {};
    MoveId move[2] = {};
    int hits = 0;
    int knockOuts = 0;
};

// Moves the fighters pick from: mostly closing in and attacking.
const MoveId kChoices[] = {18, 18, 18, 18, 26, 20, 22, 24, 29,  29,  36,  42,  46,
                           50, 6,  14, 91, 95, 71, 83, 87, 131, 133, 135, 137, 141};

class BoutTest : public FighterArenaTest {
protected:
    BoutResult Bout(uint32_t seed, int frames) {
        // The old fighters go before their world is replaced, and the new ones are made only once
        // the new world and both seeds are in place.
        f1.reset();
        f2.reset();
        delete g_World.physics;
        g_World.physics = new CPhysWorld;
        // The game's generator and the physics' own, as at the start of the program.
        GameSeed(seed);
        dRandSetSeed(0);
        MakeFighters(ControllerPlayer2, FighterMetal1);
        f1->health = f2->health = 6;
        BoutResult r;
        CFighter* fighters[2] = {f1.get(), f2.get()};
        float lastHealth[2] = {f1->health, f2->health};
        for (int frame = 0; frame < frames; ++frame) {
            Steps(2);
            for (int i = 0; i < 2; ++i) {
                CFighter& f = *fighters[i];
                f.Control();
                // Both fighters draw from one sequence, and the second draw happens only when the
                // first is a multiple of 6, so one extra draw shifts the choices after it.
                if (GameRand() % 6 == 0) f.SetMove(kChoices[GameRand() % std::size(kChoices)]);
                // Counts frames in which health fell: two blows within one frame make one hit.
                if (f.health < lastHealth[i]) ++r.hits;
                if (lastHealth[i] > 0 && f.health <= 0) ++r.knockOuts;
                lastHealth[i] = f.health;
                r.digest.Add(f.position);
                r.digest.Add(f.health);
                r.digest.Add(f.currentMove);
            }
        }
        for (int i = 0; i < 2; ++i) {
            std::memcpy(r.position[i], fighters[i]->position, sizeof r.position[i]);
            r.health[i] = fighters[i]->health;
            r.move[i] = fighters[i]->currentMove;
        }
        return r;
    }
};

}  // namespace

TEST_F(BoutTest, TheSameSeedPlaysTheSameBout) {
    BoutResult a = Bout(7, 1500);
    BoutResult b = Bout(7, 1500);
    std::printf("bout digest %016llx, hits %d, knock-outs %d, health %g %g\n",
                (unsigned long long)a.digest.value, a.hits, a.knockOuts, a.health[0], a.health[1]);
    // Two bouts without a blow would match just as well, so some hits must land.
    EXPECT_GT(a.hits, 3);
    EXPECT_EQ(a.digest.value, b.digest.value);
    EXPECT_EQ(a.hits, b.hits);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.health[i], b.health[i]);
        EXPECT_EQ(a.move[i], b.move[i]);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a.position[i][k], b.position[i][k]);
    }
    BoutResult c = Bout(8, 1500);
    EXPECT_NE(a.digest.value, c.digest.value);
}
