// The one source of each precompiled header's own library (cmake/CourtnoteModule.cmake).
