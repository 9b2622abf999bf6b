add_dependencies(${target} qdbtool vi36dova-cli)
