# Every binary we ship carries its file version in an ELF note section
# (".note.vx.version", owner "VX", type 1, text "a.b.c.d"), so that the
# updater can read its own version and the version of a program it updates.
set(VX_VERSION_NOTE_SRC ${CMAKE_BINARY_DIR}/generated/vx_version_note.c)
file(WRITE ${VX_VERSION_NOTE_SRC}.in [=[
/* Generated: ELF note holding the file version of this binary. */
#define VX_VER "@VX_FILE_VERSION@"
struct vx_version_note {
  unsigned int namesz, descsz, type;
  char name[4];
  char desc[(sizeof(VX_VER) + 3) & ~3u];
};
__attribute__((used, section(".note.vx.version"), aligned(4)))
static const struct vx_version_note vx_version_note = {3, sizeof(VX_VER), 1, "VX", VX_VER};
]=])
configure_file(${VX_VERSION_NOTE_SRC}.in ${VX_VERSION_NOTE_SRC} @ONLY)

function(vx_stamp_version target)
  target_sources(${target} PRIVATE ${VX_VERSION_NOTE_SRC})
endfunction()
