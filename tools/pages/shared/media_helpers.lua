
local function set(node, value)
    if node then node:SetString(value) end
end

local function findNode(node, name)
    local nodes = node and node.Nodes
    if not nodes then return nil end
    for i = 0, nodes:size() - 1 do
        local child = nodes[i]
        if child.InstanceName == name then return child end
        local found = findNode(child, name)
        if found then return found end
    end
    return nil
end
