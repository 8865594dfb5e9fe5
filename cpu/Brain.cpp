#include "cpu/Brain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace math;

namespace cpu {

namespace {

// Worth of the things a place offers, in points; walking costs one point per
// kMsPerPoint. A crate is worth about a second and a half of walking.
constexpr float kMsPerPoint = 100.0f;
constexpr float kBonusWorth[3] = {22.0f, 24.0f, 16.0f};  // bomb, flame, speed
constexpr float kCrateWorth = 14.0f;
constexpr float kEnemyInCrossWorth = 12.0f;
// A long round makes even a careful player bold: after this much of it, it
// no longer keeps a way out from a bomb the other player might answer with,
// and a bomb that reaches the other player grows worth a point more every
// kBoldnessMsPerPoint, so that two careful players do not circle each other
// until the round's time is up.
constexpr float kCarefulForMs = 15000.0f;
constexpr float kBoldnessMsPerPoint = 15000.0f;
// A bomb that leaves the other player few ways out presses it: worth up to
// kPressureWorth when it leaves a single cell to flee to, less the more it
// has (none counted past kWaysOutCounted), and more as the round goes on,
// from half at the start to all of it after kPressureRampMs. The ways out
// are the cells it can reach within kWaysOutMs and stay in.
constexpr float kTrapWorth = 400.0f;
constexpr float kPressureWorth = 80.0f;
constexpr float kPressureRampMs = 60000.0f;
constexpr int kWaysOutCounted = 12;
constexpr float kWaysOutMs = 2500.0f;
constexpr int kPressureChecks = 6;  // bomb places with the other player in the cross, nearest first
// The other player is taken to answer a bomb this late, as a quick person
// does: a place it could only get away from by moving at once counts as a
// trap. (Against a player that reacts at once, no single bomb in the open
// ever is one, and two such players circle each other until the time is up.)
constexpr float kReactionMs = 250.0f;
constexpr float kKeepGoalBonus = 4.0f;  // a new plan must beat the current one by this much
constexpr int kEscapeChecks = 4;        // bomb places checked per decision, best first
constexpr float kStandTolerance = 2.5f; // world units from a cell's centre that count as standing in it
constexpr float kTurnTolerance = 3.5f;  // across the way ahead, before turning into it
constexpr float kStuckMs = 4 * kMsPerFrameAt60;    // walking without moving this long means stuck
constexpr float kBackOffMs = 6 * kMsPerFrameAt60;  // then it walks back this long

}  // namespace

Style StyleOf(Level level)
{
    switch (level) {
    case Level::Easy: return {900.0f, 60.0f, 4 * kMsPerFrameAt60, 20.0f, false, false, 0.03f, 1.0f};
    case Level::Normal: return {150.0f, 60.0f, kMsPerFrameAt60, 2.0f, true, true, 0.0f, 1.0f};
    // Even the hard level sees a new bomb of the other player a tenth of a
    // second late, as the quickest person does. It fetches every bonus the
    // crates free, even across the arena: two careful players with the same
    // few bombs and the same range can dodge each other's single bombs in the
    // open for ever, while one that holds more bombs and a longer flame can
    // close the other's ways out.
    case Level::Hard: return {100.0f, 60.0f, kMsPerFrameAt60, 0.0f, true, true, 0.0f, 5.0f};
    }
    return {0.0f, 60.0f, kMsPerFrameAt60, 0.0f, true, true, 0.0f, 1.0f};
}

Brain::Brain(Level level, uint32_t seed) : m_level(level), m_style(StyleOf(level)), m_random(seed | 1u) {}

bool Brain::Careful() const { return m_style.fearsReply && m_roundMs < kCarefulForMs; }

float Brain::Noise()
{
    // xorshift32: the opponents' own dice, apart from the rules' generator.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return (static_cast<float>(m_random % 20001u) / 10000.0f - 1.0f);
}

int StayCells(const ArenaView& view, const Walker& walker, float marginMs, float withinMs, int enough, int except)
{
    const Forecast forecast = Predict(view, marginMs);
    const Routes routes = PlanRoutes(view, forecast, walker);
    int ways = 0;
    for (int other = 0; other < kGridCells && ways < enough; ++other)
        if (other != except && routes.arrive[size_t(other)] <= withinMs && routes.CanStay(forecast, other, walker.msPerCell))
            ++ways;
    return ways;
}

bool CanEscapeBomb(const ArenaView& view, int cell, int range, int owner, const Walker& walker, float marginMs)
{
    ArenaView after = view;
    if (!after.AddBomb(cell, walker.startMs + kFuseMs, range, owner)) return false;
    return StayCells(after, walker, marginMs, kNever, 1, cell) > 0;
}

Keys Brain::Play(const game::GameWorld& world, int self, float frameMs)
{
    const game::Player& player = world.players[size_t(self)];
    if (player.dead) return {};
    m_sinceThinkMs += frameMs;
    m_roundMs += frameMs;
    const ArenaView view = LookAt(world, self, m_style.noticeMs);
    m_thinkInMs -= frameMs;
    if (m_thinkNow || m_thinkInMs <= kDueSlackMs) {
        Think(view, self);
        ++m_decisions;
        // A decision that came due inside this frame counts the time it was
        // late toward the next one, so that a player decides as often in a
        // second at any frame rate; one that was asked for starts afresh.
        const float late = m_thinkNow || -m_thinkInMs < kDueSlackMs ? 0.0f : std::min(-m_thinkInMs, m_style.thinkEveryMs);
        m_thinkInMs = m_style.thinkEveryMs - late;
        m_thinkNow = false;
    }
    const PlayerSighting& me = view.players[size_t(self)];
    Keys keys;
    if (m_bombAtGoal && me.cell == m_goal && !m_bombKeyDown) {
        const Walker walker{me.position, me.msPerCell, 0.0f};
        if (view.bomb[size_t(me.cell)] < 0 && me.bombsLeft > 0 &&
            CanEscapeBomb(view, me.cell, me.range, self, walker, m_style.marginMs))
            keys.bomb = true;
        m_bombAtGoal = false;
        m_thinkNow = true;  // decide again next frame, with the bomb in sight
    } else if (m_backOffMs > kDueSlackMs) {
        m_backOffMs -= frameMs;
        keys = m_backOffKeys;
    } else {
        keys = Steer(me);
        BackOffWhenStuck(me, keys, frameMs);
    }
    m_lastPosition = me.position;
    m_bombKeyDown = keys.bomb;
    return keys;
}

// A figure that walks without moving for a little while is held by something
// the plan did not expect (a bomb whose square it stands exactly on the
// border of, where it is in neither square): it backs off a little the way
// it came and decides again.
void Brain::BackOffWhenStuck(const PlayerSighting& me, const Keys& keys, float frameMs)
{
    const bool walking = keys.left || keys.right || keys.up || keys.down;
    const bool still = std::fabs(me.position.x - m_lastPosition.x) + std::fabs(me.position.z - m_lastPosition.z) < 1e-3f;
    m_stuckMs = walking && still ? m_stuckMs + frameMs : 0.0f;
    if (m_stuckMs < kStuckMs - kDueSlackMs) return;
    m_stuckMs = 0.0f;
    m_backOffKeys = {keys.right, keys.left, keys.down, keys.up, false};
    m_backOffMs = kBackOffMs;
    m_thinkNow = true;
}

void Brain::Think(const ArenaView& view, int self)
{
    const PlayerSighting& me = view.players[size_t(self)];
    const Forecast forecast = Predict(view, m_style.marginMs);
    const Routes routes = PlanRoutes(view, forecast, {me.position, me.msPerCell, 0.0f});
    m_sinceThinkMs = 0.0f;
    if (forecast.BurnCount(routes.start) > 0) {
        Flee(view, forecast, routes, me.msPerCell);
        return;
    }
    // The careful levels keep out of places where a bomb the other player
    // dropped now would leave no way out.
    const PlayerSighting& enemy = view.players[size_t(1 - self)];
    if (Careful() && !enemy.dead && enemy.bombsLeft > 0 && enemy.cell != routes.start) {
        ArenaView replied = view;
        if (replied.AddBomb(enemy.cell, kFuseMs, enemy.range, 1 - self)) {
            const Forecast threat = Predict(replied, m_style.marginMs);
            if (threat.BurnCount(routes.start) > 0) {
                const Routes ways = PlanRoutes(replied, threat, {me.position, me.msPerCell, 0.0f});
                bool wayOut = false;
                for (int cell = 0; cell < kGridCells && !wayOut; ++cell) wayOut = ways.CanStay(threat, cell, me.msPerCell);
                // Out of the reply's cross, to the nearest cell that stays safe.
                int best = -1;
                for (int cell = 0; cell < kGridCells && !wayOut; ++cell)
                    if (routes.CanStay(forecast, cell, me.msPerCell) && threat.SafeFrom(cell) <= forecast.SafeFrom(cell) &&
                        (best < 0 || routes.arrive[size_t(cell)] < routes.arrive[size_t(best)]))
                        best = cell;
                if (!wayOut && best >= 0) {
                    Follow(routes, best, false);
                    return;
                }
            }
        }
    }
    ChooseAction(view, forecast, routes, self);
}

// The nearest cell that stays safe; with none, the one that burns last.
void Brain::Flee(const ArenaView&, const Forecast& forecast, const Routes& routes, float msPerCell)
{
    int best = -1;
    for (int cell = 0; cell < kGridCells; ++cell)
        if (routes.CanStay(forecast, cell, msPerCell) &&
            (best < 0 || routes.arrive[size_t(cell)] < routes.arrive[size_t(best)]))
            best = cell;
    if (best < 0)
        for (int cell = 0; cell < kGridCells; ++cell)
            if (routes.Reaches(cell) && (best < 0 || forecast.FirstBurn(cell) > forecast.FirstBurn(best))) best = cell;
    Follow(routes, best < 0 ? routes.start : best, false);
}

float Brain::BombValue(const ArenaView& view, const Forecast& forecast, int cell, int range, int enemyCell,
                       bool& enemyInCross) const
{
    enemyInCross = cell == enemyCell;
    float value = 0.0f;
    for (int arm = 0; arm < 4; ++arm) {
        int row = RowOf(cell), column = ColumnOf(cell);
        for (int k = 1; k <= range; ++k) {
            row += kStepRow[arm];
            column += kStepColumn[arm];
            if (!OnGrid(row, column)) break;
            const int at = CellAt(row, column);
            if (at == enemyCell) enemyInCross = true;
            const uint8_t terrain = view.terrain[size_t(at)];
            if (terrain == kWall) break;
            if (terrain == kCrate) {
                // The easy player does not notice that another bomb already takes the crate.
                const bool doomed = view.crateGoneMs[size_t(at)] < kNever || forecast.CrateHitMs(at) < kNever;
                if (!doomed || m_level == Level::Easy) value += kCrateWorth;
                break;
            }
        }
    }
    if (enemyInCross) value += kEnemyInCrossWorth + m_roundMs / kBoldnessMsPerPoint;
    return value;
}

void Brain::ChooseAction(const ArenaView& view, const Forecast& forecast, const Routes& routes, int self)
{
    const PlayerSighting& me = view.players[size_t(self)];
    const PlayerSighting& enemy = view.players[size_t(1 - self)];
    const int enemyCell = enemy.dead ? -1 : enemy.cell;
    std::array<Candidate, kGridCells> candidates;
    int count = 0;
    for (int cell = 0; cell < kGridCells; ++cell) {
        if (!routes.CanStay(forecast, cell, me.msPerCell)) continue;
        float worth = view.bonus[size_t(cell)] >= 0 ? kBonusWorth[view.bonus[size_t(cell)]] * m_style.bonusZeal : 0.0f;
        bool enemyInCross = false;
        float bombValue = 0.0f;
        if (me.bombsLeft > 0 && view.bomb[size_t(cell)] < 0)
            bombValue = BombValue(view, forecast, cell, me.range, enemyCell, enemyInCross);
        if (worth + bombValue <= 0.0f) continue;
        const float score = worth + bombValue - routes.arrive[size_t(cell)] / kMsPerPoint + m_style.scoreNoise * Noise();
        candidates[size_t(count++)] = {score, cell, bombValue, enemyInCross, false};
    }
    std::sort(candidates.begin(), candidates.begin() + count,
              [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    if (m_style.setsTraps && enemyCell >= 0) Press(view, routes, self, candidates, count);

    // Bomb places only count when the player can still get away; the best
    // few are checked. A place that leaves the other player no way out wins.
    int checks = 0;
    // The careful levels also keep a way out should the other player answer
    // with a bomb where it stands.
    ArenaView replied = view;
    if (Careful() && !enemy.dead && enemy.bombsLeft > 0)
        replied.AddBomb(enemy.cell, kFuseMs, enemy.range, 1 - self);
    const auto escapes = [&](const Candidate& candidate) {
        const Walker walker{candidate.cell == routes.start ? me.position : CenterOf(candidate.cell), me.msPerCell,
                            routes.arrive[size_t(candidate.cell)]};
        return CanEscapeBomb(view, candidate.cell, me.range, self, walker, m_style.marginMs) &&
               (candidate.cell == enemy.cell ||
                CanEscapeBomb(replied, candidate.cell, me.range, self, walker, m_style.marginMs));
    };
    int chosen = -1;
    for (int k = 0; k < count && chosen < 0; ++k) {
        const Candidate& candidate = candidates[size_t(k)];
        if (candidate.bombValue <= 0.0f) {
            chosen = k;
            break;
        }
        if (checks++ >= kEscapeChecks || !escapes(candidate)) continue;
        if (candidate.trap) {
            Follow(routes, candidate.cell, true);
            return;
        }
        chosen = k;
    }
    if (chosen >= 0) {
        // The current plan stays while nothing clearly better turns up.
        for (int k = 0; k < count; ++k) {
            const Candidate& current = candidates[size_t(k)];
            if (current.cell != m_goal || k == chosen) continue;
            if (current.score + kKeepGoalBonus >= candidates[size_t(chosen)].score &&
                (current.bombValue <= 0.0f || escapes(current)))
                chosen = k;
            break;
        }
        Follow(routes, candidates[size_t(chosen)].cell, candidates[size_t(chosen)].bombValue > 0.0f);
        return;
    }
    if (m_style.idleBombChance > 0.0f && me.bombsLeft > 0 && Noise() > 1.0f - 2.0f * m_style.idleBombChance) {
        Follow(routes, routes.start, true);
        return;
    }
    if (!Hunt(view, forecast, routes, self)) Follow(routes, routes.start, false);
}

// The bomb places nearest to the player that have the other player in their
// cross are worth more the fewer ways out they leave it; one that leaves it
// none is a trap. The places are sorted by their worth again.
void Brain::Press(const ArenaView& view, const Routes& routes, int self, std::array<Candidate, kGridCells>& candidates,
                  int count) const
{
    const PlayerSighting& me = view.players[size_t(self)];
    const PlayerSighting& enemy = view.players[size_t(1 - self)];
    std::array<int, kGridCells> nearest{};
    int near = 0;
    for (int k = 0; k < count; ++k)
        if (candidates[size_t(k)].enemyInCross) nearest[size_t(near++)] = k;
    std::sort(nearest.begin(), nearest.begin() + near, [&](int a, int b) {
        return routes.arrive[size_t(candidates[size_t(a)].cell)] < routes.arrive[size_t(candidates[size_t(b)].cell)];
    });
    const float worth = kPressureWorth * (0.5f + 0.5f * std::min(1.0f, m_roundMs / kPressureRampMs));
    const Walker late{enemy.position, enemy.msPerCell, kReactionMs};
    for (int k = 0; k < std::min(near, kPressureChecks); ++k) {
        Candidate& candidate = candidates[size_t(nearest[size_t(k)])];
        ArenaView after = view;
        after.AddBomb(candidate.cell, kFuseMs, me.range, self);
        const int ways = StayCells(after, late, m_style.marginMs, kWaysOutMs, kWaysOutCounted, candidate.cell);
        if (ways == 0 && StayCells(after, late, m_style.marginMs, kNever, 1, candidate.cell) == 0) {
            candidate.trap = true;
            candidate.score += kTrapWorth;
        } else {
            candidate.score += worth * float(kWaysOutCounted - std::max(1, ways)) / float(kWaysOutCounted - 1);
        }
    }
    std::sort(candidates.begin(), candidates.begin() + count,
              [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
}

// Toward the other player: the safe cell nearest to it, by grid steps.
bool Brain::Hunt(const ArenaView& view, const Forecast& forecast, const Routes& routes, int self)
{
    const PlayerSighting& me = view.players[size_t(self)];
    const PlayerSighting& enemy = view.players[size_t(1 - self)];
    if (enemy.dead) return false;
    int best = -1;
    float bestScore = 0.0f;
    for (int cell = 0; cell < kGridCells; ++cell) {
        if (!routes.CanStay(forecast, cell, me.msPerCell)) continue;
        const int steps = std::abs(RowOf(cell) - RowOf(enemy.cell)) + std::abs(ColumnOf(cell) - ColumnOf(enemy.cell));
        const float score = float(steps) * 10.0f + routes.arrive[size_t(cell)] / kMsPerPoint;
        if (best < 0 || score < bestScore) {
            best = cell;
            bestScore = score;
        }
    }
    if (best < 0) return false;
    Follow(routes, best, false);
    return true;
}

void Brain::Follow(const Routes& routes, int goal, bool bomb)
{
    m_goal = goal;
    m_bombAtGoal = bomb;
    m_pathLength = routes.PathTo(goal, m_path);
    for (int k = 0; k < m_pathLength; ++k) m_pathDepart[size_t(k)] = routes.depart[size_t(m_path[size_t(k)])];
}

Keys Brain::ToCenter(const PlayerSighting& me, int cell, float tolerance) const
{
    const Vector3 center = CenterOf(cell);
    const float dx = center.x - me.position.x, dz = center.z - me.position.z;
    Keys keys;
    if (std::fabs(dx) <= tolerance && std::fabs(dz) <= tolerance) return keys;
    if (std::fabs(dx) >= std::fabs(dz))
        (dx > 0.0f ? keys.left : keys.right) = true;
    else
        (dz > 0.0f ? keys.down : keys.up) = true;
    return keys;
}

// Holds the key toward the next cell of the path as soon as the centre is in
// line with it, so that the figure turns into a corridor while it still
// walks (the probes slide it round a pillar's corner) instead of stopping
// at each cell's centre.
Keys Brain::Steer(const PlayerSighting& me)
{
    int at = -1;
    for (int k = 0; k < m_pathLength; ++k)
        if (m_path[size_t(k)] == me.cell) at = k;
    if (at < 0) {
        m_thinkNow = true;  // off the plan: decide again next frame
        return ToCenter(me, me.cell, kStandTolerance);
    }
    if (at == m_pathLength - 1) return ToCenter(me, me.cell, kStandTolerance);
    const int next = m_path[size_t(at + 1)];
    if (m_pathDepart[size_t(at + 1)] > m_sinceThinkMs + 20.0f) return ToCenter(me, me.cell, kStandTolerance);
    const Vector3 center = CenterOf(me.cell);
    Keys keys;
    if (RowOf(next) != RowOf(me.cell)) {
        const float across = me.position.z - center.z;
        if (std::fabs(across) > kTurnTolerance)
            (across < 0.0f ? keys.down : keys.up) = true;
        else
            (RowOf(next) > RowOf(me.cell) ? keys.left : keys.right) = true;
    } else {
        const float across = me.position.x - center.x;
        if (std::fabs(across) > kTurnTolerance)
            (across < 0.0f ? keys.left : keys.right) = true;
        else
            (ColumnOf(next) > ColumnOf(me.cell) ? keys.down : keys.up) = true;
    }
    return keys;
}

}  // namespace cpu
