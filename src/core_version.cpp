namespace quillpane {

const char *coreVersion()
{
    return QUILLPANE_VERSION;
}

} // namespace quillpane
