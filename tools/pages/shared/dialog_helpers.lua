--@include people_helpers.lua

local dialog = _dialog
local application = _application
local root = this
local function part(name) return findNode(root, name) end
