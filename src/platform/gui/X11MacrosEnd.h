// Included last by a source that uses Xlib: Xlib's short macros would break
// the Qt headers of the sources that a unity build puts after it.
#undef None
#undef Bool
#undef Status
#undef Success
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef Always
#undef Unsorted
#undef CursorShape
#undef GrayScale
#undef FontChange
#undef DestroyNotify
#undef CreateNotify
#undef KeymapNotify
#undef MappingNotify
