#pragma once
// The list view's host face for the list benchmarks: a group that holds the
// realised items over a fixed viewport (480 x 600 unless given), and the
// dispatcher that runs the generator's clean-up slices when the benchmark gives
// it a pass.
#include "foundation/CThreadDispatcher.h"
#include "tavra/include/Group.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/Vector3F.h"

#include <vector>

class BenchHost : public tavra::IItemHost {
public:
    explicit BenchHost(float width = 480.0f, float height = 600.0f) : m_viewport(width, height, 0.0f) {}
    ~BenchHost() override
    {
        std::vector<tavra::Node *> children = m_object.GetChildren();
        for (tavra::Node *child : children)
            m_object.Detach(child);
    }
    void HostItem(tavra::Node *node) override
    {
        if (node)
            m_object.Attach(node);
    }
    void UnhostItem(tavra::Node *node) override
    {
        if (node)
            m_object.Detach(node);
    }
    tavra::Vector3F GetViewport() override { return m_viewport; }
    tavra::Node *GetHostObject() override { return &m_object; }
    void RequestUpdate() override {}
    CThreadDispatcher *GetDispatcher() override { return &dispatcher; }

    CThreadDispatcher dispatcher;

private:
    tavra::Vector3F m_viewport;
    tavra::Group m_object;
};
