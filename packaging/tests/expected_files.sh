# Sourced by the packaging tests: `expected_files PACKAGE install|package`
# prints, one a line, the files PACKAGE (quip or quipster) puts under the
# prefix: those of `cmake --install`, or with `package` those of the Debian
# package, which adds the papers only Debian reads.
expected_files() {
  local package=$1 where=$2 size
  case $package in
    quip)
      printf '%s\n' bin/quip share/bash-completion/completions/quip share/doc/quip/copyright \
        share/man/ja/man1/quip.1.gz share/man/ja/man5/quipster-mode.5.gz share/man/man1/quip.1.gz \
        share/man/man5/quipster-mode.5.gz share/quipster/kansai.mode share/quipster/neko.mode \
        share/quipster/nikki.txt share/quipster/ojousama.mode share/quipster/robot.mode \
        share/quipster/samurai.mode share/quipster/sample.txt
      [ "$where" = package ] && printf '%s\n' share/doc/quip/changelog.gz share/lintian/overrides/quip
      ;;
    quipster)
      printf '%s\n' bin/quipster share/applications/quipster.desktop share/doc/quipster/copyright \
        share/doc/quipster/screenshot.png share/icons/hicolor/scalable/apps/quipster.svg \
        share/man/ja/man1/quipster.1.gz share/man/man1/quipster.1.gz \
        share/metainfo/example.quipster.viewer.metainfo.xml
      for size in 16 22 24 32 48 64 128 256; do
        echo "share/icons/hicolor/${size}x${size}/apps/quipster.png"
      done
      [ "$where" = package ] && echo share/doc/quipster/changelog.gz
      ;;
  esac
  return 0
}

# The packages a build makes: quip alone without the viewer.
packages_of() { if [ "$1" = viewer ]; then echo quip quipster; else echo quip; fi; }
