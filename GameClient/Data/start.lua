-- The component packages, loaded in this order and unloaded in the same order.
AddPackage("UInterface")
AddPackage("Input")
AddPackage("Scene")
AddPackage("Sound")
AddPackage("ItemInfoMgr")
AddPackage("Graphics")
AddPackage("Graphics3D")
AddPackage("World")
