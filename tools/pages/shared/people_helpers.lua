
-- The node of that instance name under a node, depth first; nil when none.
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

local function optional(value)
    return value and value:HasValue() and value:GetValue() or ""
end

-- First and last name, else the file-as name, else the company.
local function contactName(contact)
    local name = optional(contact:GetFirstName())
    local last = optional(contact:GetLastName())
    if last ~= "" then name = name ~= "" and (name .. " " .. last) or last end
    if name == "" then name = optional(contact:GetFileAs()) end
    if name == "" then name = optional(contact:GetCompanyName()) end
    return name
end
