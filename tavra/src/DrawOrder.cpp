#include "tavra/include/DrawOrder.h"

#include "tavra/include/DisplayList.h"
#include "tavra/include/Node.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tavra {
namespace {

// Runs shorter than this are drawn as they come: nothing to gain.
constexpr std::size_t kShortestGrouped = 3;
// How many groups back a quad may move: the search stays short on any page.
constexpr std::size_t kGroupsSearched = 64;

struct Quad {
    Node *node;
    DrawnQuad drawn;
};

struct Group {
    DrawnQuad state; // its state, and the bounds of all its quads
    int first;
    int last;
};

// Whether the projection takes x and y to the screen without depth or perspective:
// then quads whose eye bounds do not meet cannot meet on the screen.
bool ProjectionKeepsPlanes()
{
    // Zeros, should no context answer: then nothing moves.
    GLfloat p[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    return p[3] == 0 && p[7] == 0 && p[11] == 0 && p[15] != 0 && p[8] == 0 && p[9] == 0;
}

bool MeetsAny(const std::vector<Quad> &quads, const std::vector<int> &next, const Group &group, const DrawnQuad &quad)
{
    if (!group.state.Meets(quad))
        return false;
    for (int at = group.first; at >= 0; at = next[std::size_t(at)])
        if (quads[std::size_t(at)].drawn.Meets(quad))
            return true;
    return false;
}

void RenderGrouped(const std::vector<Quad> &quads, RenderContext *context)
{
    // Kept between frames: a steady page allocates nothing here.
    static thread_local std::vector<Group> groups;
    static thread_local std::vector<int> next;
    groups.clear();
    next.assign(quads.size(), -1);
    for (std::size_t k = 0; k < quads.size(); ++k) {
        const DrawnQuad &quad = quads[k].drawn;
        bool placed = false;
        const std::size_t searched = std::min(groups.size(), kGroupsSearched);
        for (std::size_t back = 1; back <= searched; ++back) {
            Group &group = groups[groups.size() - back];
            if (group.state.SameState(quad)) {
                next[std::size_t(group.last)] = int(k);
                group.last = int(k);
                group.state.x0 = std::min(group.state.x0, quad.x0);
                group.state.y0 = std::min(group.state.y0, quad.y0);
                group.state.x1 = std::max(group.state.x1, quad.x1);
                group.state.y1 = std::max(group.state.y1, quad.y1);
                placed = true;
                break;
            }
            // It may be drawn before this group only if it meets none of its quads.
            if (MeetsAny(quads, next, group, quad))
                break;
        }
        if (!placed)
            groups.push_back({quad, int(k), int(k)});
    }
    static thread_local std::vector<Node *> members;
    for (const Group &group : groups) {
        if (!group.state.drawMany || group.first == group.last) {
            for (int at = group.first; at >= 0; at = next[std::size_t(at)])
                quads[std::size_t(at)].node->Render(context);
            continue;
        }
        members.clear();
        for (int at = group.first; at >= 0; at = next[std::size_t(at)])
            members.push_back(quads[std::size_t(at)].node);
        group.state.drawMany(members.data(), members.size(), context);
    }
}

} // namespace

int DrawOrder::Render(const DisplayList &list, RenderContext *context)
{
    static thread_local std::vector<Quad> run;
    const DisplayList::Sequence &nodes = list.GetNodes();
    int drawn = 0;
    std::size_t i = 0;
    while (i < nodes.size()) {
        run.clear();
        Node *barrier = nullptr;
        for (; i < nodes.size(); ++i) {
            Node *node = nodes[i];
            if (!node->GetVisible())
                continue;
            DrawnQuad quad;
            if (!node->GetDrawnQuad(quad)) {
                barrier = node;
                ++i;
                break;
            }
            run.push_back({node, quad});
        }
        drawn += int(run.size());
        if (run.size() >= kShortestGrouped && ProjectionKeepsPlanes()) {
            RenderGrouped(run, context);
        } else {
            for (const Quad &quad : run)
                quad.node->Render(context);
        }
        // Whatever it draws may start a run of its own (a nested clip's): the run
        // above is done with before it.
        if (barrier) {
            barrier->Render(context);
            ++drawn;
        }
    }
    return drawn;
}

} // namespace tavra
