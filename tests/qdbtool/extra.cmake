add_dependencies(${target} qdbtool)
