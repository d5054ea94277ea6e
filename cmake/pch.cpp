// Nothing of its own: the target exists to build the precompiled header
// that the other targets reuse.
