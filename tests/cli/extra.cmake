add_dependencies(${target} vi36dova-cli)
